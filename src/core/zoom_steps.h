// The page zoom of a launch name: the steps it moves in, as the major browsers
// zoom, and the small file that keeps it between runs.
#pragma once

#include <iterator>
#include <string>
#include <string_view>

namespace vantor {

// The zoom steps in percent, smallest first; 100 is the page as designed.
inline constexpr int kZoomSteps[] = {50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
inline constexpr int kDefaultZoom = 100;
inline constexpr int kMinZoom = kZoomSteps[0];
inline constexpr int kMaxZoom = kZoomSteps[std::size(kZoomSteps) - 1];

// The name of the file in the launch name's web data folder that keeps its zoom.
inline constexpr const char* kZoomFileName = "zoom";

// The next step above (zoom in) or below (zoom out) a zoom, which need not be
// a step itself; the largest and the smallest step stay where they are.
int zoom_in(int percent);
int zoom_out(int percent);

// The zoom a zoom file's text keeps: a whole number of percent from kMinZoom
// to kMaxZoom, blanks and a line end around it allowed. Anything else (no
// number, a fraction, a sign, trailing text, out of range) reads as
// kDefaultZoom, so a damaged file costs the zoom and nothing more.
int read_zoom(std::string_view text);

// The text of the zoom file for a zoom: the number and a line end.
std::string zoom_file_text(int percent);

}  // namespace vantor
