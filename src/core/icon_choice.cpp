/*
 * Chooses and checks a site's icon. icon_candidates ranks a page's icon links by how well their
 * declared size suits the wanted side and returns the addresses to try, in order, with the
 * origin's /favicon.ico last. Fetched bytes are identified by picture_kind and named for a loader
 * by loader_name. For an ICO file, ico_entries reads and checks its directory, best_ico_entry
 * picks one picture, and single_picture_ico rebuilds a one-picture ICO from it, so ico_entries
 * must run on the same bytes first.
 */
#include "icon_choice.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "site_permissions.h"
#include "text.h"

namespace vantor {

namespace {

// The longest address of an icon taken from a page; a data: address holds
// the picture itself, so it may be longer, up to what a site icon is.
constexpr std::size_t kLongestIconAddress = 8 * 1024;
// Both limits apply to the whole href, scheme included; a longer link is skipped, not cut.
constexpr std::size_t kLongestDataAddress = 512 * 1024;
// An ICO file lists at most this many pictures here; real ones have a handful.
constexpr std::size_t kMostIcoEntries = 64;
// An ICO directory keeps a side in one byte, where 0 stands for this side; bitmaps wider than it
// are rejected.
constexpr int kLargestIcoSide = 256;

bool starts_with(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

// Reads width bytes starting at at, least significant first: the bytes 0x16 0x00 give 22. The
// caller must make sure at + width lies within bytes.
std::uint32_t little_endian(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return value;
}

// The text after white space, a byte order mark and XML comments.
std::string_view after_preamble(std::string_view text) {
    // Loops because a comment may be followed by more blanks or comments. An unclosed comment
    // leaves nothing, so such text is never taken as SVG.
    for (;;) {
        if (starts_with(text, "\xef\xbb\xbf")) text.remove_prefix(3);
        const auto start = text.find_first_not_of(" \t\r\n");
        text.remove_prefix(start == std::string_view::npos ? text.size() : start);
        if (!starts_with(text, "<!--")) return text;
        const auto end = text.find("-->");
        if (end == std::string_view::npos) return {};
        text.remove_prefix(end + 3);
    }
}

// How a link's declared size suits an icon of side pixels; lower is better.
// Scalable first, then the sizes at or above side from the nearest, then
// those below from the nearest, then no size at all.
long rank(const IconLink& link, int side) {
    const auto type = lower(trim(link.type));
    const auto sizes = lower(link.sizes);
    if (type == "image/svg+xml") return 0;
    long best = std::numeric_limits<long>::max();
    // Only the width of each "WxH" token counts, and the best token wins. For side 32, "32x32"
    // scores 1, "48x48" scores 17, "16x16" scores 2000016, and a link with no readable size scores
    // 4000000.
    for (const auto token : split(sizes, ' ')) {
        if (token == "any") return 0;
        const auto x = token.find('x');
        if (x == std::string_view::npos || x == 0 || x + 1 >= token.size()) continue;
        const std::string width(token.substr(0, x));
        const long side_declared = std::strtol(width.c_str(), nullptr, 10);
        // Widths that strtol cannot read (it gives 0), negative ones and absurdly large ones are
        // skipped.
        if (side_declared <= 0 || side_declared > 1'000'000) continue;
        const long score =
            side_declared >= side ? 1 + (side_declared - side) : 2'000'000 + (side - side_declared);
        best = std::min(best, score);
    }
    return best == std::numeric_limits<long>::max() ? 4'000'000 : best;
}

bool usable_address(std::string_view href) {
    const auto scheme_end = href.find(':');
    if (scheme_end == std::string_view::npos) return false;
    const auto scheme = lower(href.substr(0, scheme_end));
    // A data address must begin with "data:image/" in any case, and http or https addresses must
    // also give a site origin. Any other scheme, and text without a colon, is refused.
    if (scheme == "data")
        return href.size() <= kLongestDataAddress &&
               find_ascii_nocase(href.substr(0, 11), "data:image/") == 0;
    return href.size() <= kLongestIconAddress && (scheme == "http" || scheme == "https") &&
           !site_origin(href).empty();
}

}  // namespace

PictureKind picture_kind(std::string_view bytes) {
    if (starts_with(bytes, "\x89PNG\r\n\x1a\n")) return PictureKind::Png;
    if (starts_with(bytes, "\xff\xd8\xff")) return PictureKind::Jpeg;
    if (starts_with(bytes, std::string_view("\0\0\1\0", 4))) return PictureKind::Ico;
    if (starts_with(bytes, "BM")) return PictureKind::Bmp;
    const auto text = after_preamble(bytes.substr(0, 4096));
    if (starts_with(text, "<?xml") || starts_with(text, "<svg") ||
        starts_with(text, "<!DOCTYPE svg"))
        return PictureKind::Svg;
    return PictureKind::Unknown;
}

std::string_view loader_name(PictureKind kind) {
    switch (kind) {
        case PictureKind::Png:
            return "png";
        case PictureKind::Jpeg:
            return "jpeg";
        case PictureKind::Svg:
            return "svg";
        case PictureKind::Ico:
            return "ico";
        case PictureKind::Bmp:
            return "bmp";
        case PictureKind::Unknown:
            break;
    }
    return {};
}

std::vector<std::string> icon_candidates(const std::vector<IconLink>& links,
                                         std::string_view page_uri, int side) {
    std::vector<std::pair<long, const IconLink*>> ranked;
    for (const auto& link : links) {
        if (usable_address(link.href)) ranked.emplace_back(rank(link, side), &link);
    }
    // stable_sort keeps the page's own order among links of equal rank.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> candidates;
    const auto add = [&](std::string address) {
        if (candidates.size() < kMostIconCandidates &&
            std::find(candidates.begin(), candidates.end(), address) == candidates.end())
            candidates.push_back(std::move(address));
    };
    for (const auto& [score, link] : ranked) {
        // Stops one short of the limit so that the favicon of the page's origin still fits. add
        // also drops duplicates, so a page that links its own /favicon.ico does not list it twice.
        if (candidates.size() + 1 >= kMostIconCandidates) break;  // room for the site's own
        add(link->href);
    }
    if (const auto origin = site_origin(page_uri); !origin.empty()) add(origin + "/favicon.ico");
    return candidates;
}

std::vector<IcoEntry> ico_entries(std::string_view bytes) {
    std::vector<IcoEntry> entries;
    // The reserved field must be 0 and the type 1. The count is capped at kMostIcoEntries, and an
    // entry that runs past the end stops the loop.
    if (bytes.size() < 6 || little_endian(bytes, 0, 2) != 0 || little_endian(bytes, 2, 2) != 1)
        return entries;
    const std::size_t count = std::min<std::size_t>(little_endian(bytes, 4, 2), kMostIcoEntries);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 6 + 16 * i;
        if (at + 16 > bytes.size()) break;
        IcoEntry entry;
        entry.width = static_cast<unsigned char>(bytes[at]);
        entry.height = static_cast<unsigned char>(bytes[at + 1]);
        if (entry.width == 0) entry.width = kLargestIcoSide;
        if (entry.height == 0) entry.height = kLargestIcoSide;
        entry.bits = static_cast<int>(little_endian(bytes, at + 6, 2));
        entry.size = little_endian(bytes, at + 8, 4);
        entry.offset = little_endian(bytes, at + 12, 4);
        // The offset is checked first, so size is compared with the remaining length and no sum
        // can overflow. Entries with no data, or with data outside the file, are skipped.
        if (entry.size == 0 || entry.offset > bytes.size() ||
            entry.size > bytes.size() - entry.offset)
            continue;
        const auto data = bytes.substr(entry.offset, entry.size);
        entry.png = picture_kind(data) == PictureKind::Png;
        if (!entry.png) {
            // A bitmap's own header: its size, biWidth and biHeight (the
            // height of the picture and its mask together).
            if (data.size() < 40) continue;
            // The height counts picture and mask, so half of it is compared. A negative height,
            // with rows from the top, is allowed within the same bound.
            const auto width = static_cast<std::int32_t>(little_endian(data, 4, 4));
            const auto height = static_cast<std::int32_t>(little_endian(data, 8, 4));
            if (width <= 0 || width > kLargestIcoSide || height == 0 ||
                height / 2 > kLargestIcoSide || height / 2 < -kLargestIcoSide)
                continue;
        }
        entries.push_back(entry);
    }
    return entries;
}

std::optional<std::size_t> best_ico_entry(const std::vector<IcoEntry>& entries, int side) {
    std::optional<std::size_t> best;
    const auto longer = [](const IcoEntry& e) { return std::max(e.width, e.height); };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The first entry is best until another beats it; an empty list gives no value.
        if (!best) {
            best = i;
            continue;
        }
        const auto& now = entries[*best];
        const auto& each = entries[i];
        // For side 32 and entries of 16, 48 and 32 pixels, 16 comes first, 48 replaces it because
        // it fits, and 32 replaces 48 because it fits more closely. Among entries smaller than
        // side, the largest wins; equal sides go to more bits per pixel, and a full tie keeps the
        // earlier entry.
        const bool now_fits = longer(now) >= side, each_fits = longer(each) >= side;
        bool better = false;
        if (each_fits != now_fits) {
            better = each_fits;
        } else if (longer(each) != longer(now)) {
            better = each_fits ? longer(each) < longer(now) : longer(each) > longer(now);
        } else {
            better = each.bits > now.bits;
        }
        if (better) best = i;
    }
    return best;
}

std::string single_picture_ico(std::string_view bytes, const IcoEntry& entry) {
    std::string ico(std::string_view("\0\0\1\0\1\0", 6));
    // The directory entry as it stood, pointing at the one picture after it.
    const auto put = [&](std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i)
            ico += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    // A side of 256 is stored as 0, which is how ico_entries reads it back.
    put(static_cast<std::uint32_t>(entry.width % 256), 1);
    put(static_cast<std::uint32_t>(entry.height % 256), 1);
    put(0, 2);  // colours, reserved
    put(1, 2);  // planes
    put(static_cast<std::uint32_t>(entry.bits), 2);
    put(static_cast<std::uint32_t>(entry.size), 4);
    // The picture follows the 6-byte header and this one 16-byte entry, so it starts at offset 22.
    // entry must come from ico_entries of these same bytes, so that its offset and size lie inside
    // them.
    put(6 + 16, 4);
    ico.append(bytes.substr(entry.offset, entry.size));
    return ico;
}

}  // namespace vantor
