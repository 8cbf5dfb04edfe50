// Guards what the program decides about a site's icons before it fetches or
// decodes a byte: which kind a picture is (only five are ever decoded), which
// of the icons a page names it fetches and in what order (never a local file
// or a script), and which picture of an ICO file it takes, believing no
// directory entry that points outside the file or disagrees with its picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "icon_choice.h"

namespace vantor {
namespace {

using namespace std::string_literals;

// The PNG signature; tests use it both for telling the kind and as the start of a PNG picture
// stored inside an ICO file.
const std::string kPngStart = "\x89PNG\r\n\x1a\n"s;

struct KindCase {
    const char* name;
    std::string bytes;
    PictureKind kind;
    friend void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }
};

class PictureKindOf : public testing::TestWithParam<KindCase> {};

TEST_P(PictureKindOf, IsToldFromTheFirstBytes) {
    EXPECT_EQ(picture_kind(GetParam().bytes), GetParam().kind);
}

// Traced: SVG is recognised after a byte-order mark, blanks and a complete comment, but not inside
// HTML and not after a comment that never closes; an ICO header of type 2, a cursor, is Unknown,
// and so is GIF, which is not among the five kinds.
INSTANTIATE_TEST_SUITE_P(
    Bytes, PictureKindOf,
    testing::Values(KindCase{"Png", kPngStart + "rest", PictureKind::Png},
                    KindCase{"Jpeg", "\xff\xd8\xff\xe0"s, PictureKind::Jpeg},
                    KindCase{"Ico", "\0\0\1\0\1\0"s, PictureKind::Ico},
                    KindCase{"Bmp", "BM\x36\0\0\0"s, PictureKind::Bmp},
                    KindCase{"SvgWithDeclaration", "<?xml version='1.0'?><svg/>", PictureKind::Svg},
                    KindCase{"SvgAfterMarkAndComment", "\xef\xbb\xbf  <!-- made by hand -->\n<svg>",
                             PictureKind::Svg},
                    KindCase{"CursorIsNoIcon", "\0\0\2\0\1\0"s, PictureKind::Unknown},
                    KindCase{"Gif", "GIF89a", PictureKind::Unknown},
                    KindCase{"Html", "<html><svg></svg></html>", PictureKind::Unknown},
                    KindCase{"CommentNeverEnds", "<!-- <svg>", PictureKind::Unknown},
                    KindCase{"Empty", "", PictureKind::Unknown}),
    [](const auto& info) { return std::string(info.param.name); });

// The page whose icons are sought; kSiteFavicon is the favicon at the root of its site, which
// icon_candidates adds when the page has a site.
constexpr const char* kPage = "https://mail.example.org/inbox";
constexpr const char* kSiteFavicon = "https://mail.example.org/favicon.ico";

struct CandidateCase {
    const char* name;
    std::vector<IconLink> links;
    std::vector<std::string> candidates;
    friend void PrintTo(const CandidateCase& c, std::ostream* os) { *os << c.name; }
};

class IconCandidates : public testing::TestWithParam<CandidateCase> {};

TEST_P(IconCandidates, AreTheBestForTheSideFirstAndOnlyWebAddresses) {
    // 256 is the icon size wanted, so each link's sizes are judged against it.
    EXPECT_EQ(icon_candidates(GetParam().links, kPage, 256), GetParam().candidates);
}

// An image data address: the one kind of data address that may become a candidate.
const std::string kData = "data:image/png;base64,iVBORw0KGgo=";

// Traced for 256: 300 is the nearest size above, 512 next above, then 192 below, then the site's
// own favicon; the 16-pixel and the unsized links do not appear. A scalable SVG and a link sized
// "any" come first. Only https and image data addresses pass, never file:, javascript:, HTML data
// or a relative path. A favicon already named is listed once, and a 10,000-character address is
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Links, IconCandidates,
    testing::Values(CandidateCase{"NoneNamedTriesTheSitesOwn", {}, {kSiteFavicon}},
                    CandidateCase{"NearestAboveThenNearestBelowThenUnsized",
                                  {{"https://a.test/none.ico", "", ""},
                                   {"https://a.test/16.png", "16x16", ""},
                                   {"https://a.test/192.png", "192x192", ""},
                                   {"https://a.test/512.png", "512x512", ""},
                                   {"https://a.test/300.png", "300x300", ""}},
                                  {"https://a.test/300.png", "https://a.test/512.png",
                                   "https://a.test/192.png", kSiteFavicon}},
                    CandidateCase{"ScalableFirst",
                                  {{"https://a.test/32.png", "32x32", ""},
                                   {"https://a.test/icon.svg", "", "image/svg+xml"},
                                   {"https://a.test/any.png", "16x16 any", ""}},
                                  {"https://a.test/icon.svg", "https://a.test/any.png",
                                   "https://a.test/32.png", kSiteFavicon}},
                    CandidateCase{"NoLocalFileNoScriptNoOtherData",
                                  {{"file:///etc/passwd", "", ""},
                                   {"javascript:alert(1)", "", ""},
                                   {"data:text/html,<b>x</b>", "", ""},
                                   {"/relative.png", "", ""},
                                   {kData, "", ""}},
                                  {kData, kSiteFavicon}},
                    CandidateCase{"TheSitesOwnOnceOnly",
                                  {{kSiteFavicon, "", ""}, {"https://a.test/x.png", "", ""}},
                                  {kSiteFavicon, "https://a.test/x.png"}},
                    CandidateCase{"FarTooLongAnAddress",
                                  {{"https://a.test/" + std::string(10'000, 'x'), "", ""}},
                                  {kSiteFavicon}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IconCandidates, APageOfNoSiteHasOnlyWhatItNames) {
    // about:blank has no site, so no favicon is added and only the named link remains.
    EXPECT_EQ(icon_candidates({{"https://a.test/x.png", "", ""}}, "about:blank", 256),
              std::vector<std::string>{"https://a.test/x.png"});
    // A file: page with no links has no site to fall back on, so the list is empty.
    EXPECT_TRUE(icon_candidates({}, "file:///home/me/page.html", 256).empty());
}

// An ICO file: a directory entry for each picture, then the pictures.
struct Picture {
    // ico_of stores width % 256, so 256 is written as 0 as the ICO format has it.
    int width;  // as the directory says (256 as 0)
    int height;
    int bits;
    std::string data;
    std::uint32_t offset = 0;  // 0: where it lies; else a lie
};

// Writes the low `width` bytes of value, least significant first, as ICO and BMP headers need.
std::string little(std::uint32_t value, int width) {
    std::string bytes;
    for (int i = 0; i < width; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
}

// Builds the 6-byte header (reserved 0, type 1, count), then one 16-byte entry per picture, then
// the pictures in order.
std::string ico_of(const std::vector<Picture>& pictures) {
    std::string head = "\0\0\1\0"s + little(std::uint32_t(pictures.size()), 2);
    std::string body;
    // The first picture starts right after the directory: for two pictures, 6 + 16 * 2 = 38.
    std::uint32_t at = 6 + 16 * std::uint32_t(pictures.size());
    for (const auto& p : pictures) {
        // Each entry is width, height, colour count and reserved byte (both 0), planes 1, bits per
        // pixel, data size and offset.
        head += little(std::uint32_t(p.width % 256), 1) + little(std::uint32_t(p.height % 256), 1) +
                little(0, 2) + little(1, 2) + little(std::uint32_t(p.bits), 2) +
                little(std::uint32_t(p.data.size()), 4) +
                little(p.offset != 0 ? p.offset : at + std::uint32_t(body.size()), 4);
        body += p.data;
    }
    return head + body;
}

// A bitmap picture's header: its width and twice its height (the mask too).
std::string bitmap(int width, int height) {
    // 4 + 4 + 4 + 28 bytes fill the 40-byte header the first field announces; 64 bytes of pixel
    // data follow.
    return little(40, 4) + little(std::uint32_t(width), 4) + little(std::uint32_t(2 * height), 4) +
           std::string(28, '\0') + std::string(64, '\x7f');
}

TEST(IcoFile, ListsThePicturesThatLieInsideAndAgreeWithTheirHeaders) {
    // Of five pictures only two are kept: the 32-pixel one claims a width of 10,000 in its header,
    // the 48-pixel one lies 1,000,000 bytes in, past the end, and "tiny" is too short for any
    // header.
    const auto ico = ico_of({{16, 16, 32, bitmap(16, 16)},
                             {256, 256, 32, kPngStart + "a PNG of 256"},
                             {32, 32, 32, bitmap(10'000, 32)},         // its header lies
                             {48, 48, 32, bitmap(48, 48), 1'000'000},  // beyond the end
                             {64, 64, 32, "tiny"}});                   // no header at all
    const auto entries = ico_entries(ico);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].width, 16);
    EXPECT_FALSE(entries[0].png);
    EXPECT_EQ(entries[1].width, 256) << "the directory's 0 stands for 256";
    EXPECT_TRUE(entries[1].png);
    // offset and size locate the picture's bytes, so cutting them out gives back exactly the PNG
    // that was stored.
    EXPECT_EQ(ico.substr(entries[1].offset, entries[1].size), kPngStart + "a PNG of 256");
    // Type 2 in the header marks a cursor, which is refused even with a well-formed directory
    // entry.
    EXPECT_TRUE(ico_entries("\0\0\2\0\1\0"s + std::string(16, '\0')).empty()) << "a cursor";
    // The header claims five entries, but none follow.
    EXPECT_TRUE(ico_entries("\0\0\1\0\5\0"s).empty()) << "a directory cut short";
}

TEST(IcoFile, TheSmallestPictureLargeEnoughIsTakenElseTheLargest) {
    const auto entries = ico_entries(ico_of({{16, 16, 32, bitmap(16, 16)},
                                             {48, 48, 8, bitmap(48, 48)},
                                             {48, 48, 32, bitmap(48, 48)},
                                             {32, 32, 32, bitmap(32, 32)}}));
    ASSERT_EQ(entries.size(), 4u);
    // For 24 the smallest picture at least that large is the 32-pixel one, at index 3; the result
    // is an index into entries.
    EXPECT_EQ(best_ico_entry(entries, 24), 3u);
    // Both 48-pixel pictures are large enough; the 32-bit one at index 2 wins over the 8-bit one
    // at index 1.
    EXPECT_EQ(best_ico_entry(entries, 40), 2u) << "of equal sizes, the most bits";
    // Nothing reaches 256, so the largest is taken, again the 32-bit one at index 2.
    EXPECT_EQ(best_ico_entry(entries, 256), 2u);
    // With no entries there is nothing to choose, and the result is empty rather than an index.
    EXPECT_EQ(best_ico_entry({}, 256), std::nullopt);
}

TEST(IcoFile, OnePictureCutOutIsAnIcoFileOfItAlone) {
    const auto ico = ico_of({{16, 16, 32, bitmap(16, 16)}, {48, 48, 24, bitmap(48, 48)}});
    const auto entries = ico_entries(ico);
    ASSERT_EQ(entries.size(), 2u);
    // single_picture_ico builds a new file whose directory holds only the chosen entry, with that
    // entry's offset pointing into the new file.
    const auto alone = single_picture_ico(ico, entries[1]);
    const auto again = ico_entries(alone);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].width, 48);
    EXPECT_EQ(again[0].bits, 24);
    // The picture's bytes come through unchanged, and the directory's width and bits come through
    // too.
    EXPECT_EQ(alone.substr(again[0].offset, again[0].size), bitmap(48, 48));
}

}  // namespace
}  // namespace vantor
