/*
 * Finds, reads, repairs and writes the "win:" line among a preferences file's lines, and decides
 * where a stored window rectangle is shown. Reading and writing both use the first line whose
 * first four characters are "win:" in any case. Reading appends the default record when there is
 * none, so a later write replaces that line instead of adding another. Numbers are parsed
 * leniently as long double, repaired, then saturated into int64.
 */
#include "window_record.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "text.h"

namespace vantor {

namespace {

// The decimal number at the start of a piece ("-12.5px" reads as -12.5); a
// piece that does not start with one reads as 0.
long double leading_number(std::string_view piece) {
    std::size_t i = 0;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '-' || piece[i] == '+')) negative = piece[i++] == '-';
    long double value = 0;
    bool digits = false;
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
        value = value * 10 + (piece[i] - '0');
        digits = true;
    }
    // Fraction digits add with a shrinking scale: "3.25" gives 3 + 0.2 + 0.05.
    if (i < piece.size() && piece[i] == '.') {
        long double scale = 0.1L;
        for (++i; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
            value += scale * (piece[i] - '0');
            scale /= 10;
            digits = true;
        }
    }
    // A bare sign or point without digits, such as "-" or "-.", reads as 0.
    if (!digits) return 0;
    return negative ? -value : value;
}

// Values at or beyond the int64 limits, infinity among them, saturate to min or max; a NaN fails
// both comparisons and gives min. Anything else is truncated toward zero, so 960.9 becomes 960.
std::int64_t truncate_to_int64(long double value) {
    constexpr auto lo = static_cast<long double>(std::numeric_limits<std::int64_t>::min());
    constexpr auto hi = static_cast<long double>(std::numeric_limits<std::int64_t>::max());
    if (!(value > lo)) return std::numeric_limits<std::int64_t>::min();
    if (!(value < hi)) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(std::trunc(value));
}

std::size_t find_window_record(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The prefix is lower-cased first, so a line beginning "WIN:" is found too.
        if (lines[i].size() >= 4 && lower(std::string_view(lines[i]).substr(0, 4)) == "win:")
            return i;
    }
    return lines.size();
}

std::string format_record(const WindowGeometry& geometry) {
    return "win:" + std::to_string(geometry.left) + ":" + std::to_string(geometry.top) + ":" +
           std::to_string(geometry.width) + ":" + std::to_string(geometry.height);
}

}  // namespace

WindowGeometry read_window_record(std::vector<std::string>& lines) {
    const auto at = find_window_record(lines);
    if (at == lines.size()) {
        // The default line is appended so that the list holds a record for a later write to
        // replace.
        lines.emplace_back(kDefaultWindowRecord);
        return kFirstStartGeometry;
    }
    auto pieces = split(lines[at], ':');
    // Fewer than five pieces (the tag and four numbers), as in "win:10:20", use the default
    // record's pieces.
    if (pieces.size() < 5) pieces = split(kDefaultWindowRecord, ':');

    long double left = leading_number(pieces[1]);
    long double top = leading_number(pieces[2]);
    long double width = leading_number(pieces[3]);
    long double height = leading_number(pieces[4]);
    // For example "win:-5:30:150:700" reads as left 0, top 45, width 960, height 700.
    if (left <= 0) left = 0;
    if (top <= 45) top = 45;
    if (width <= 200) width = 960;
    if (height <= 200) height = 640;
    return {truncate_to_int64(left), truncate_to_int64(top), truncate_to_int64(width),
            truncate_to_int64(height)};
}

void write_window_record(std::vector<std::string>& lines, const WindowGeometry& geometry) {
    const auto at = find_window_record(lines);
    if (at == lines.size()) {
        lines.push_back(format_record(geometry));
    } else {
        lines[at] = format_record(geometry);
    }
}

Rect place_on_screen(Rect stored, const std::vector<Rect>& work_areas, const Rect& primary) {
    // The size is clamped first, so a width of 10 becomes 64 before the overlap test.
    stored.width = std::clamp(stored.width, kMinWindowSide, kMaxWindowSide);
    stored.height = std::clamp(stored.height, kMinWindowSide, kMaxWindowSide);
    const auto meets = [&](const Rect& area) {
        // Compared in long double: stored positions may be anywhere in the 64-bit range.
        const long double x = stored.x, y = stored.y;
        // Strict comparisons: a rectangle that only touches a work area's edge does not meet it.
        return x < static_cast<long double>(area.x) + area.width && x + stored.width > area.x &&
               y < static_cast<long double>(area.y) + area.height && y + stored.height > area.y;
    };
    // With no work areas at all, nothing meets, and the window always goes to the primary area's
    // corner.
    if (std::any_of(work_areas.begin(), work_areas.end(), meets)) return stored;
    stored.x = primary.x;
    stored.y = primary.y;
    return stored;
}

}  // namespace vantor
