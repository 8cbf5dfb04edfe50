// The icon a user gives a web app: a PNG, JPEG, SVG, ICO or BMP picture,
// read at the size a launcher shows (picture.h: never decoded whole when it
// is far larger) and brought to PNG, so the desktop entry points at one kind
// of file the desktop always reads.
#pragma once

#include <string>

namespace vantor {

// The longer side of a stored icon, in pixels; smaller images keep their size.
inline constexpr int kLargestIconSide = 256;

struct IconImage {
    std::string png;      // the image as PNG; empty when it could not be read
    std::string problem;  // why not, for the user
};

// Reads the image file; a missing or unreadable file, or one that is no image,
// gives a problem and no image.
IconImage read_icon_file(const std::string& path);

}  // namespace vantor
