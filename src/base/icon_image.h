// Icons from outside the program (a file the user gives, a site's icon, the
// icon inside a web-app file) read the one bounded way, that of every picture
// the program reads (picture.h): the bytes are capped, the image's declared
// size is read before any pixel is decoded and a huge one is refused, and the
// picture is decoded at, or brought to, the size it is shown at. What reaches
// the desktop is always a PNG image of at most kLargestIconSide pixels a side.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "gobject_ptr.h"
#include "picture.h"

namespace vantor {

// The longer side of a stored icon, in pixels; smaller images keep their size.
inline constexpr int kLargestIconSide = 256;
// More bytes than this are no icon.
inline constexpr std::size_t kLargestIconBytes = kLargestPictureFile;
// Which kinds of image are read: those sites use for icons (PNG, JPEG, SVG,
// ICO, BMP; picture.h), or PNG alone. The kind is told from the bytes, so
// that a hostile file never reaches a rarely used loader.
enum class IconKinds {
    SiteIcons,
    PngOnly,
};

struct IconImage {
    GObjectPtr<GdkPixbuf> picture;  // at most `side` pixels a side; null when refused
    std::string problem;            // why not: "is no image", "is far too large", ...

    IconImage() = default;
    IconImage(GObjectPtr<GdkPixbuf> picture, std::string problem)
        : picture(std::move(picture)), problem(std::move(problem)) {}
    // A copy shares the picture, which nobody changes once it is decoded.
    IconImage(const IconImage& other) : IconImage(share_ref(other.picture.get()), other.problem) {}
    IconImage& operator=(const IconImage& other) {
        if (this != &other) *this = IconImage(other);
        return *this;
    }
    IconImage(IconImage&&) noexcept = default;
    IconImage& operator=(IconImage&&) noexcept = default;

    explicit operator bool() const { return picture != nullptr; }
    // The picture as PNG bytes; empty when there is none or it cannot be encoded.
    std::string png() const;
};

// Decodes image bytes at most `side` pixels a side (vector images are drawn at
// that size). The problem, when there is one, reads after the thing's name:
// "the icon" + " is no image".
IconImage decode_icon(std::string_view bytes, IconKinds kinds, int side = kLargestIconSide);

// Reads an image file the user named, of a kind sites use for icons. The
// problem names the file ("the icon PATH cannot be read: ...").
IconImage read_icon_file(const std::string& path, int side = kLargestIconSide);

}  // namespace vantor
