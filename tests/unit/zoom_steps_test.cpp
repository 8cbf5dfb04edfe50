// Guards the page zoom's rules: which step Ctrl+plus and Ctrl+minus go to from
// any zoom (a step, a value between steps, the ends, a value beyond them), and
// what a zoom file on disk reads as, damaged or hand-edited files included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zoom_steps.h"

namespace vantor {
namespace {

TEST(ZoomSteps, InAndOutGoToTheNeighbouringStep) {
    struct Case {
        int from, in, out;
    };
    const Case cases[] = {
        {100, 110, 90},
        {50, 67, 50},
        {67, 75, 50},
        {90, 100, 80},
        {110, 125, 100},
        {250, 300, 200},
        {300, 300, 250},
        // A zoom between two steps (a hand-edited file) goes to the step on either side.
        {130, 150, 125},
        {51, 67, 50},
        // Beyond the ends: back inside the range.
        {10, 50, 50},
        {400, 300, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(zoom_in(c.from), c.in);
        EXPECT_EQ(zoom_out(c.from), c.out);
    }
}

// Walking from 100 % to either end passes every step, as the browsers' do.
TEST(ZoomSteps, WalkingFromTheDefaultPassesEveryStep) {
    std::vector<int> up{kDefaultZoom}, down{kDefaultZoom};
    while (up.back() != kMaxZoom)
        up.push_back(zoom_in(up.back()));
    while (down.back() != kMinZoom)
        down.push_back(zoom_out(down.back()));
    EXPECT_EQ(up, (std::vector<int>{100, 110, 125, 150, 175, 200, 250, 300}));
    EXPECT_EQ(down, (std::vector<int>{100, 90, 80, 75, 67, 50}));
}

TEST(ZoomFile, ReadsAWholePercentInRangeAndEverythingElseAsTheDefault) {
    struct Case {
        const char* name;
        std::string text;
        int zoom;
    };
    const Case cases[] = {
        {"written by the program", "125\n", 125},
        {"no line end", "150", 150},
        {"blanks and CRLF around", "  90 \r\n", 90},
        {"not a step but in range", "130\n", 130},
        {"smallest", "50\n", 50},
        {"largest", "300\n", 300},
        {"empty", "", 100},
        {"only blanks", " \n", 100},
        {"below range", "49\n", 100},
        {"above range", "301\n", 100},
        {"zero", "0\n", 100},
        {"negative", "-125\n", 100},
        {"plus sign", "+125\n", 100},
        {"fraction", "1.25\n", 100},
        {"percent sign", "125%\n", 100},
        {"second line", "125\n150\n", 100},
        {"leading zeros", "0125\n", 100},
        {"huge number", "99999999999999999999\n", 100},
        {"text", "large\n", 100},
        {"nul byte", std::string("125\0", 4), 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_zoom(c.text), c.zoom);
    }
}

TEST(ZoomFile, EveryStepReadsBackAsWritten) {
    for (int step : kZoomSteps)
        EXPECT_EQ(read_zoom(zoom_file_text(step)), step);
}

}  // namespace
}  // namespace vantor
