// The main window's geometry and its line in the preferences file,
// "win:<left>:<top>:<width>:<height>", and where a stored geometry may stand.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// The main window's place and size, in the units of its position and size.
struct WindowGeometry {
    std::int64_t left = 0, top = 0, width = 0, height = 0;
    bool operator==(const WindowGeometry&) const = default;
};

// The geometry of a first start, when the file holds no window record yet.
inline constexpr WindowGeometry kFirstStartGeometry = {0, 45, 640, 480};

inline constexpr std::string_view kDefaultWindowRecord = "win:0:45:960:640";

// Reads the window record of the list, repairing it: a left of 0 or less
// reads as 0, a top of 45 or less as 45, a width or height of 200 or less as
// 960 or 640; fewer than four numbers read as the default record. Without a
// record, appends the default record and gives the first-start geometry. The
// record line itself is left as it was read.
WindowGeometry read_window_record(std::vector<std::string>& lines);

// Writes the geometry into the list's window record, or appends one when the
// list holds none.
void write_window_record(std::vector<std::string>& lines, const WindowGeometry& geometry);

// A rectangle in screen coordinates.
struct Rect {
    std::int64_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

inline constexpr std::int64_t kMinWindowSide = 64;
inline constexpr std::int64_t kMaxWindowSide = 32000;

// Where a stored window goes. Its size is kept within the window's limits;
// a rectangle that meets no monitor's work area keeps its size and is brought
// onto the primary work area (at its top-left corner, fully inside when it
// fits), so a window is never out of reach after a monitor was unplugged.
Rect place_on_screen(Rect stored, const std::vector<Rect>& work_areas, const Rect& primary);

}  // namespace vantor
