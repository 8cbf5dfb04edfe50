/*
 * Moves a zoom along the fixed step table, and turns a zoom file's text into a zoom and a zoom
 * back into text.
 */
#include "zoom_steps.h"

#include <charconv>
#include <iterator>

namespace vantor {

int zoom_in(int percent) {
    for (int step : kZoomSteps) {
        // The first step above the zoom: 105 gives 110, and 300 or anything larger finds none and
        // gives kMaxZoom.
        if (step > percent) return step;
    }
    return kMaxZoom;
}

int zoom_out(int percent) {
    for (auto step = std::rbegin(kZoomSteps); step != std::rend(kZoomSteps); ++step) {
        // The last step below the zoom: 105 gives 100, while 50 or less gives kMinZoom.
        if (*step < percent) return *step;
    }
    return kMinZoom;
}

int read_zoom(std::string_view text) {
    // Blanks and line ends around the number are what an editor leaves.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return kDefaultZoom;
    const auto last = text.find_last_not_of(" \t\r\n");
    const auto number = text.substr(first, last - first + 1);
    // At most three characters starting with a digit rules out signs and numbers over 999 before
    // parsing, so "+90" and "1000" read as 100.
    if (number.empty() || number.size() > 3 || number.front() < '0' || number.front() > '9')
        return kDefaultZoom;
    int percent = 0;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), percent);
    // The end must be reached, so trailing text such as "90%" or "1.5" is refused.
    if (error != std::errc() || end != number.data() + number.size()) return kDefaultZoom;
    if (percent < kMinZoom || percent > kMaxZoom) return kDefaultZoom;
    return percent;
}

std::string zoom_file_text(int percent) {
    return std::to_string(percent) + "\n";
}

}  // namespace vantor
