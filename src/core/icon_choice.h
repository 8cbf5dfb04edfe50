// Which of the pictures a site offers the program takes for its icon, and
// what a picture's bytes are, decided from the page's words and the first
// bytes alone, before anything is fetched or decoded: a hostile site chooses
// what it offers, never what the program decodes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// The kinds of picture the program decodes. Every other kind (animations,
// TIFF, and the rest that gdk-pixbuf could read) is refused unread.
enum class PictureKind { Unknown, Png, Jpeg, Svg, Ico, Bmp };

// The kind the bytes begin as: PNG, JPEG, ICO and BMP by their signatures,
// SVG by an XML declaration or an <svg element first (after blanks, a byte
// order mark and comments).
PictureKind picture_kind(std::string_view bytes);

// The name gdk-pixbuf gives the kind's loader ("png", "jpeg", "svg", "ico",
// "bmp"); empty for Unknown.
std::string_view loader_name(PictureKind kind);

// An icon a page names: <link rel="icon" href sizes type>.
struct IconLink {
    std::string href;   // as the page resolved it
    std::string sizes;  // "16x16 32x32", "any", or empty
    std::string type;   // "image/png", ... or empty
    bool operator==(const IconLink&) const = default;
};

// The most addresses tried for one page's icon, its /favicon.ico included.
inline constexpr std::size_t kMostIconCandidates = 4;

// The addresses to fetch, best first, for an icon whose longer side is side
// pixels on the page at page_uri: a picture that scales (SVG, sizes "any")
// first, then those whose declared size is nearest at or above side, then
// those nearest below it, then those that declare none, each kind in the
// page's order. Only http and https addresses count, and data: addresses
// of images; after the page's own, its site's /favicon.ico, as browsers try
// it. At most kMostIconCandidates, none twice.
std::vector<std::string> icon_candidates(const std::vector<IconLink>& links,
                                         std::string_view page_uri, int side);

// A picture of an ICO file, as its directory declares it.
struct IcoEntry {
    int width = 0;  // pixels; the directory's 0 stands for 256
    int height = 0;
    int bits = 0;  // bits per pixel, 0 when not declared
    std::size_t offset = 0;
    std::size_t size = 0;
    bool png = false;  // the picture is PNG data, else a bitmap
};

// The pictures of an ICO file whose data lie inside the file, in its order.
// A bitmap picture counts only when its own header agrees with the directory
// (at most 256 pixels a side), since the decoder believes the header. Empty
// for bytes that are no ICO file.
std::vector<IcoEntry> ico_entries(std::string_view bytes);

// The picture to take for side pixels: the smallest at least that large,
// else the largest; of equal sizes, the one with the most bits. nullopt for
// none.
std::optional<std::size_t> best_ico_entry(const std::vector<IcoEntry>& entries, int side);

// An ICO file of the one picture: what a decoder that chooses for itself
// gets, so it decodes exactly that picture.
std::string single_picture_ico(std::string_view bytes, const IcoEntry& entry);

}  // namespace vantor
