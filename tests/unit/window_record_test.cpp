// Guards the main window's geometry record: how a stored record is found and
// repaired when read, how the geometry is written back into the preferences
// lines, and that a stored window is never placed out of reach.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "window_record.h"

namespace vantor {

// Sits in vantor, not in the unnamed namespace, because gtest finds PrintTo by argument-dependent
// lookup in Rect's own namespace; placed in the unnamed one it would go unseen and failures would
// print raw bytes.
void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

namespace {

// Numbers beyond 64 bits read as kMax; both extremes also test the write range and placement.
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
constexpr auto kMin = std::numeric_limits<std::int64_t>::min();

// From the cases here it is 0, 45, 640, 480: what read_window_record returns when the list holds
// no record, unlike the 960 by 640 default record it appends in that case.
constexpr WindowGeometry kFirstStart = kFirstStartGeometry;

struct RepairCase {
    const char* name;
    std::string record;
    WindowGeometry expected;
    friend void PrintTo(const RepairCase& c, std::ostream* os) { *os << c.name; }
};

class ReadWindowRecord : public testing::TestWithParam<RepairCase> {};

TEST_P(ReadWindowRecord, RepairsTheNumbersAndKeepsTheLine) {
    // A header and an app record surround the window record, so the read must pick the record out
    // of a mixed list.
    std::vector<std::string> lines = {"# Vantor prefs", GetParam().record, "x\tPortal;"};
    const auto before = lines;
    const WindowGeometry coords = read_window_record(lines);
    EXPECT_EQ(coords, GetParam().expected);
    // Repairs go only into the returned geometry; the stored line stays as it was until a write.
    EXPECT_EQ(lines, before);
}

INSTANTIATE_TEST_SUITE_P(
    Records, ReadWindowRecord,
    testing::Values(
        RepairCase{"WellFormed", "win:120:80:1024:700", {120, 80, 1024, 700}},
        RepairCase{"CapitalTag", "WIN:10:50:800:600", {10, 50, 800, 600}},
        RepairCase{"MixedCaseTag", "Win:10:50:800:600", {10, 50, 800, 600}},
        RepairCase{"LowTop", "win:10:20:800:600", {10, 45, 800, 600}},
        RepairCase{"TopOfExactly45", "win:10:45:800:600", {10, 45, 800, 600}},
        RepairCase{"TopJustAbove45", "win:10:46:800:600", {10, 46, 800, 600}},
        RepairCase{"NegativeLeft", "win:-50:100:800:600", {0, 100, 800, 600}},
        RepairCase{"LeftOfOne", "win:1:100:800:600", {1, 100, 800, 600}},
        RepairCase{"NarrowWidth", "win:10:50:150:600", {10, 50, 960, 600}},
        RepairCase{"WidthOfExactly200", "win:10:50:200:600", {10, 50, 960, 600}},
        RepairCase{"WidthOf201", "win:10:50:201:600", {10, 50, 201, 600}},
        RepairCase{"LowHeight", "win:10:50:800:200", {10, 50, 800, 640}},
        RepairCase{"NegativeSize", "win:10:50:-800:-600", {10, 50, 960, 640}},
        RepairCase{"TwoNumbers", "win:10:50", {0, 45, 960, 640}},
        RepairCase{"ThreeNumbers", "win:10:50:800", {0, 45, 960, 640}},
        RepairCase{"TagOnly", "win:", {0, 45, 960, 640}},
        RepairCase{"EmptyFourthNumber", "win:10:50:800:", {10, 50, 800, 640}},
        RepairCase{"FractionCutOff", "win:10.7:50.9:800.5:600.99", {10, 50, 800, 600}},
        RepairCase{"FractionRepairedBeforeCut", "win:10:45.5:200.5:600", {10, 45, 200, 600}},
        RepairCase{"NotANumber", "win:x:50:800:600", {0, 50, 800, 600}},
        RepairCase{"BlankBeforeNumber", "win: 10:50:800:600", {0, 50, 800, 600}},
        RepairCase{"LeadingNumberOfAPiece", "win:12px:50:800px:600", {12, 50, 800, 600}},
        RepairCase{"SurplusPiecesIgnored", "win:10:50:800:600:9", {10, 50, 800, 600}},
        RepairCase{
            "BeyondSixtyFourBits", "win:99999999999999999999:50:800:600", {kMax, 50, 800, 600}},
        RepairCase{"HugeNegativeSize", "win:10:50:-99999999999999999999:600", {10, 50, 960, 600}}),
    [](const auto& info) { return std::string(info.param.name); });

// Only a line that starts with "win:" in any letter case, at its first column, is a record, and
// the first such line wins; with none, the read appends "win:0:45:960:640" and returns
// kFirstStart.
TEST(ReadWindowRecordInList, UsesOnlyARecordInTheFirstColumn) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        WindowGeometry expected;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"first record counts",
         {"win:300:300:800:600", "win:400:400:900:700"},
         {300, 300, 800, 600},
         {"win:300:300:800:600", "win:400:400:900:700"}},
        {"record after other lines",
         {"# Vantor prefs", "x\tPortal;", "", "win:300:300:800:600"},
         {300, 300, 800, 600},
         {"# Vantor prefs", "x\tPortal;", "", "win:300:300:800:600"}},
        {"indented record is not found",
         {"# Vantor prefs", " win:300:300:800:600"},
         kFirstStart,
         {"# Vantor prefs", " win:300:300:800:600", "win:0:45:960:640"}},
        {"tag without colon is not found",
         {"win 300:300:800:600"},
         kFirstStart,
         {"win 300:300:800:600", "win:0:45:960:640"}},
        {"header only",
         {"# Vantor prefs", ""},
         kFirstStart,
         {"# Vantor prefs", "", "win:0:45:960:640"}},
        {"empty list", {}, kFirstStart, {"win:0:45:960:640"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lines = c.lines;
        const WindowGeometry coords = read_window_record(lines);
        EXPECT_EQ(coords, c.expected);
        EXPECT_EQ(lines, c.after);
    }
}

// The write rewrites the first record in place with a lowercase tag and exactly four numbers,
// copying negative and extreme values unchanged; an indented line is no record, so a new one is
// appended after it.
TEST(WriteWindowRecord, PutsTheGeometryIntoTheList) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        WindowGeometry geometry;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"replaces the record in place",
         {"# Vantor prefs", "win:10:50:800:600", "x\tPortal;"},
         {120, 80, 1024, 700},
         {"# Vantor prefs", "win:120:80:1024:700", "x\tPortal;"}},
        {"drops surplus pieces",
         {"WIN:10:50:800:600:9"},
         {10, 50, 800, 600},
         {"win:10:50:800:600"}},
        {"writes negative numbers as they are",
         {"win:10:50:800:600"},
         {-5, -7, 300, 250},
         {"win:-5:-7:300:250"}},
        {"writes the full 64-bit range",
         {"win:10:50:800:600"},
         {kMin, kMax, 300, 250},
         {"win:-9223372036854775808:9223372036854775807:300:250"}},
        {"replaces only the first record",
         {"win:1:2:3:4", "win:5:6:7:8"},
         {120, 80, 1024, 700},
         {"win:120:80:1024:700", "win:5:6:7:8"}},
        {"appends beside an indented record",
         {"# Vantor prefs", "  win:10:50:800:600"},
         {120, 80, 1024, 700},
         {"# Vantor prefs", "  win:10:50:800:600", "win:120:80:1024:700"}},
        {"appends a record to a list without one",
         {"# Vantor prefs", "x\tPortal;"},
         {120, 80, 1024, 700},
         {"# Vantor prefs", "x\tPortal;", "win:120:80:1024:700"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lines = c.lines;
        write_window_record(lines, c.geometry);
        EXPECT_EQ(lines, c.after);
    }
}

// The read appends the default record but returns kFirstStart; writing that back replaces the
// appended line with "win:0:45:640:480", so the stored line ends up with the window's own size.
TEST(WindowRecord, FirstStartWritesTheWindowsGeometryNotTheDefaultRecord) {
    std::vector<std::string> lines = {"# Vantor prefs", ""};
    const WindowGeometry coords = read_window_record(lines);
    ASSERT_EQ(coords, kFirstStart);

    write_window_record(lines, coords);
    EXPECT_EQ(lines, (std::vector<std::string>{"# Vantor prefs", "", "win:0:45:640:480"}));
}

// What a start reads, it writes at quit; the next start reads the same, or the
// window would change place or size with nothing done. The one exception is a
// side stored with a fraction just above 200: kept, since it is above 200, and
// cut to 200; the next start repairs that to the default size, and from then
// on the record stays.
TEST(WindowRecord, ReadsTheSameAtTheNextStart) {
    struct Case {
        std::string record;
        WindowGeometry first;
        // What every start after the first reads; it differs from first only for a side that was
        // cut down to 200.
        WindowGeometry settled;
    };
    const Case cases[] = {
        {"win:10.7:50.9:800.5:600.99", {10, 50, 800, 600}, {10, 50, 800, 600}},
        {"win:-0.5:44.9:199.9:201.5", {0, 45, 960, 201}, {0, 45, 960, 201}},
        {"win:1:46:201:99999999999999999999", {1, 46, 201, kMax}, {1, 46, 201, kMax}},
        {"win:-99999999999999999999:50:960:640", {0, 50, 960, 640}, {0, 50, 960, 640}},
        {"win:10.7:50.9:800.5:200.99", {10, 50, 800, 200}, {10, 50, 800, 640}},
        {"win:10:50:200.5:600", {10, 50, 200, 600}, {10, 50, 960, 600}},
    };
    // Three starts per case: the third read must equal the second, and its write must leave the
    // lines exactly as the second write left them. Traced: -0.5, 44.9, 199.9, 201.5 reads as 0,
    // 45, 960, 201, since a height above 200 is kept and then cut.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        std::vector<std::string> lines = {c.record};
        EXPECT_EQ(read_window_record(lines), c.first);
        write_window_record(lines, c.first);
        const WindowGeometry second = read_window_record(lines);
        EXPECT_EQ(second, c.settled);
        write_window_record(lines, second);
        const auto written = lines;
        EXPECT_EQ(read_window_record(lines), c.settled);
        write_window_record(lines, c.settled);
        EXPECT_EQ(lines, written);
    }
}

// -50 becomes 0, top 10 becomes 45, width 150 becomes 960, height 600 stays, and the write drops
// the fifth piece.
TEST(WindowRecord, RepairedRecordIsWrittenRepaired) {
    std::vector<std::string> lines = {"win:-50:10:150:600:9"};
    const WindowGeometry coords = read_window_record(lines);
    write_window_record(lines, coords);
    EXPECT_EQ(lines, std::vector<std::string>{"win:0:45:960:600"});
}

struct PlaceCase {
    const char* name;
    Rect stored;
    std::vector<Rect> work_areas;
    // Where a window goes when it reaches no work area: to this area's top-left corner.
    Rect primary;
    Rect expected;
    friend void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }
};

class PlaceOnScreen : public testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceOnScreen, KeepsTheWindowWithinReach) {
    const auto& c = GetParam();
    EXPECT_EQ(place_on_screen(c.stored, c.work_areas, c.primary), c.expected);
}

// Two monitors side by side: the primary one with a panel of 30 at the
// bottom, and a taller one on its right.
const Rect kLeftArea{0, 0, 1920, 1050};
// Starts at 1920, the left area's right edge, so the two areas share a border and together span x
// from 0 to 3200.
const Rect kRightArea{1920, 0, 1280, 1024};
const std::vector<Rect> kTwoAreas = {kLeftArea, kRightArea};

// A window stays put while at least one column and one row of it overlap a work area: at x 3199
// one column overlaps, while at x 3200 it only touches the edge and is moved to the primary area's
// top-left with its size kept. Width and height are first held between 64 and 32000, so a 10-wide
// window at -50 becomes 64 wide, reaches x 14 and stays.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PlaceOnScreen,
    testing::Values(
        PlaceCase{
            "InsidePrimary", {100, 100, 800, 600}, kTwoAreas, kLeftArea, {100, 100, 800, 600}},
        PlaceCase{
            "InsideSecond", {2000, 100, 800, 600}, kTwoAreas, kLeftArea, {2000, 100, 800, 600}},
        PlaceCase{"AcrossBoth", {1800, 100, 800, 600}, kTwoAreas, kLeftArea, {1800, 100, 800, 600}},
        PlaceCase{"PartlyOffTheLeftEdge",
                  {-300, 100, 800, 600},
                  kTwoAreas,
                  kLeftArea,
                  {-300, 100, 800, 600}},
        PlaceCase{"OneColumnOnScreen",
                  {3199, 100, 800, 600},
                  kTwoAreas,
                  kLeftArea,
                  {3199, 100, 800, 600}},
        PlaceCase{
            "OneRowOnScreen", {100, -599, 800, 600}, kTwoAreas, kLeftArea, {100, -599, 800, 600}},
        PlaceCase{
            "MonitorUnplugged", {2000, 100, 800, 600}, {kLeftArea}, kLeftArea, {0, 0, 800, 600}},
        PlaceCase{
            "TouchingTheRightEdge", {3200, 100, 800, 600}, kTwoAreas, kLeftArea, {0, 0, 800, 600}},
        PlaceCase{
            "TouchingTheLeftEdge", {-800, 100, 800, 600}, kTwoAreas, kLeftArea, {0, 0, 800, 600}},
        PlaceCase{
            "TouchingTheTopEdge", {100, -600, 800, 600}, kTwoAreas, kLeftArea, {0, 0, 800, 600}},
        PlaceCase{
            "BelowTheWorkArea", {100, 1050, 800, 600}, {kLeftArea}, kLeftArea, {0, 0, 800, 600}},
        PlaceCase{"PrimaryWithTopPanel",
                  {-5000, -5000, 800, 600},
                  {{0, 27, 1920, 1053}},
                  {0, 27, 1920, 1053},
                  {0, 27, 800, 600}},
        PlaceCase{
            "SecondIsPrimary", {9000, 9000, 800, 600}, kTwoAreas, kRightArea, {1920, 0, 800, 600}},
        PlaceCase{"NoWorkAreas", {100, 100, 800, 600}, {}, kLeftArea, {0, 0, 800, 600}},
        PlaceCase{"LargerThanEveryMonitor",
                  {5000, 100, 4000, 3000},
                  kTwoAreas,
                  kLeftArea,
                  {0, 0, 4000, 3000}},
        PlaceCase{"TooSmall", {100, 100, 10, 0}, kTwoAreas, kLeftArea, {100, 100, 64, 64}},
        PlaceCase{"TooLarge", {0, 0, 50000, kMax}, kTwoAreas, kLeftArea, {0, 0, 32000, 32000}},
        PlaceCase{"NegativeSize", {100, 100, -800, kMin}, kTwoAreas, kLeftArea, {100, 100, 64, 64}},
        // A 10-wide window at -50 would miss the screen; at its least width of 64 it
        // reaches into it.
        PlaceCase{"SizeLimitedBeforeTheTest",
                  {-50, 100, 10, 10},
                  kTwoAreas,
                  kLeftArea,
                  {-50, 100, 64, 64}},
        PlaceCase{"OffScreenKeepsLimitedSize",
                  {5000, 5000, 40000, 10},
                  kTwoAreas,
                  kLeftArea,
                  {0, 0, 32000, 64}},
        PlaceCase{
            "FarthestPosition", {kMax, kMax, 800, 600}, kTwoAreas, kLeftArea, {0, 0, 800, 600}},
        PlaceCase{
            "NearestPosition", {kMin, kMin, 800, 600}, kTwoAreas, kLeftArea, {0, 0, 800, 600}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantor
