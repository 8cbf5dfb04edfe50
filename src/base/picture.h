// Pictures read at a cost the program chooses, not the picture: a site's
// icon, a kept icon, an icon a user gives a web app. The kind is told from
// the bytes (icon_choice.h) and only PNG, JPEG, SVG, ICO and BMP are decoded;
// the size the picture declares is read before any pixel, and a picture is
// scaled while it is decoded where its kind allows (JPEG, SVG) and refused
// where it would be decoded whole at more than kLargestDecodedPixels. No
// picture ever costs more memory than a few of those, whatever it declares.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "gobject_ptr.h"

namespace vantor {

// The most pixels a picture is decoded at before it is scaled down (16 MiB
// of pixels); a picture of a kind that is decoded whole and declares more is
// refused.
inline constexpr long kLargestDecodedPixels = 2048L * 2048L;

// The most bytes of a picture the program reads.
inline constexpr std::size_t kLargestPictureFile = std::size_t{16} << 20;

struct DecodedPicture {
    enum class Fault {
        None,
        NoPicture,  // no picture of a kind that is read
        TooLarge,   // far larger than any icon
        Broken,     // a picture that cannot be decoded
    };
    GObjectPtr<GdkPixbuf> pixbuf;  // null when it could not be read
    Fault fault = Fault::None;
    std::string problem;  // why not, in words for a message
};

// Decodes bytes as a picture whose longer side is at most side pixels (a
// smaller picture keeps its size; a vector picture without a size of its own
// is drawn at side). The problem names no file: the caller says which.
DecodedPicture read_picture(std::string_view bytes, int side);

// The picture scaled so its longer side is at most side pixels (a new
// reference; the same picture when it is small enough already).
GObjectPtr<GdkPixbuf> at_most(GdkPixbuf* picture, int side);

}  // namespace vantor
