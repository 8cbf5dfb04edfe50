// Guards the window record: the input is the text after "win:" in the record
// line of a small preferences list. Checks: no crash and no undefined
// behaviour; the read leaves the list as it was and gives four numbers that
// are repaired (left at least 0, top at least 45, width and height of at
// least 200: a fraction is cut after the repair, so 200.5 reads as 200);
// writing them and reading the written record gives the same four numbers
// (unless a side came out at exactly 200, which the next read repairs), and
// writing again gives the same line. The geometry read is then
// placed on a few monitor layouts: the size stays within the window's limits
// and the window always meets a work area.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "window_record.h"

namespace vantor {
namespace {

// Work areas of a few monitor layouts: one screen below a top panel, two side
// by side, and a second screen left of and above the primary one.
struct Layout {
    std::vector<Rect> work_areas;
    Rect primary;
};

const std::vector<Layout>& layouts() {
    static const std::vector<Layout> kLayouts = {
        {{{0, 27, 1920, 1053}}, {0, 27, 1920, 1053}},
        {{{0, 0, 2560, 1440}, {2560, 0, 1920, 1080}}, {0, 0, 2560, 1440}},
        {{{0, 0, 1280, 1024}, {-1920, -1080, 1920, 1080}}, {0, 0, 1280, 1024}},
    };
    return kLayouts;
}

bool meets(const Rect& r, const Rect& area) {
    const long double x = r.x, y = r.y;
    return x < static_cast<long double>(area.x) + area.width && x + r.width > area.x &&
           y < static_cast<long double>(area.y) + area.height && y + r.height > area.y;
}

void check_placement(const WindowGeometry& geometry) {
    const Rect stored{geometry.left, geometry.top, geometry.width, geometry.height};
    for (const auto& layout : layouts()) {
        const auto placed = place_on_screen(stored, layout.work_areas, layout.primary);
        VANTOR_CHECK(placed.width >= kMinWindowSide && placed.width <= kMaxWindowSide);
        VANTOR_CHECK(placed.height >= kMinWindowSide && placed.height <= kMaxWindowSide);
        bool reachable = false;
        for (const auto& area : layout.work_areas)
            reachable = reachable || meets(placed, area);
        VANTOR_CHECK(reachable);
        // A window is moved only when it met no work area, and then to the
        // primary work area's corner.
        if (placed.x != stored.x || placed.y != stored.y) {
            VANTOR_CHECK(placed.x == layout.primary.x && placed.y == layout.primary.y);
        }
    }
}

}  // namespace
}  // namespace vantor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantor;
    const std::string record = "win:" + std::string(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines = {"# Vantor prefs", record, "x\tPortal;"};
    const auto before = lines;

    const WindowGeometry geometry = read_window_record(lines);
    VANTOR_CHECK(lines == before);
    VANTOR_CHECK(geometry.left >= 0);
    VANTOR_CHECK(geometry.top >= 45);
    VANTOR_CHECK(geometry.width >= 200);
    VANTOR_CHECK(geometry.height >= 200);

    write_window_record(lines, geometry);
    VANTOR_CHECK(lines.size() == before.size());
    VANTOR_CHECK(lines[0] == before[0] && lines[2] == before[2]);
    const auto written = lines[1];

    const WindowGeometry again = read_window_record(lines);
    const bool side_at_threshold = geometry.width == 200 || geometry.height == 200;
    VANTOR_CHECK(side_at_threshold || again == geometry);
    if (side_at_threshold) {
        write_window_record(lines, again);
        return 0;
    }
    write_window_record(lines, again);
    VANTOR_CHECK(lines[1] == written);

    check_placement(geometry);
    return 0;
}
