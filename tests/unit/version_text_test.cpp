// Guards what the update check makes of the version file: which version text
// it takes after the marker, whether that version counts as newer than the
// program's own 3.5 (and so whether the user is asked at all), and the exact
// question the user then reads.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "version_text.h"

namespace vantor {
namespace {

using namespace std::string_literals;

constexpr std::string_view kOwnVersion = "3.5";

struct BodyCase {
    const char* name;
    std::string body;
    std::string text;  // the version text taken from the body
    bool newer;        // whether it is newer than kOwnVersion
    friend void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }
};

std::string case_name(const testing::TestParamInfo<BodyCase>& info) {
    return info.param.name;
}

class VersionFile : public testing::TestWithParam<BodyCase> {};

TEST_P(VersionFile, NamesItsVersionAndAsksOnlyWhenNewer) {
    const auto& c = GetParam();
    const auto text = remote_version_text(c.body);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(is_newer_version(text, kOwnVersion), c.newer);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, VersionFile,
    testing::Values(
        BodyCase{"EqualVersion", "document.write('v3.5');", "3.5", false},
        BodyCase{"NextMinorVersion", "document.write('v3.6');", "3.6", true},
        BodyCase{"NextMajorVersion", "document.write('v4.0');", "4.0", true},
        BodyCase{"OlderVersion", "document.write('v3.4');", "3.4", false},
        // Only three characters are taken: 3.1 is older than 3.5.
        BodyCase{"TwoDigitMinorIsCut", "document.write('v3.10');", "3.1", false},
        // "10." reads as 10: newer, and shown as "10.".
        BodyCase{"TwoDigitMajorIsCut", "document.write('v10.0');", "10.", true},
        BodyCase{"MarkerInCapitals", "DOCUMENT.WRITE('V3.6');", "3.6", true},
        BodyCase{"MarkerInMixedCase", "document.wRiTe('V4.0')", "4.0", true},
        BodyCase{"FirstMarkerCounts", "write('v3.4'); write('v9.9');", "3.4", false},
        BodyCase{"MarkerEndsTheBody", "document.write('v", "", false},
        BodyCase{"BodyEndsAfterOneCharacter", "document.write('v4", "4", true},
        BodyCase{"BodyEndsAfterTwoCharacters", "document.write('v4.", "4.", true},
        // A page without the marker, such as an error page, names no version,
        // even where its characters 6 to 8 would read as a newer number.
        BodyCase{"NoMarker", "<html>Not Found</html>", "", false},
        BodyCase{"NoMarkerNumbersAtFixedPlace", "12345999", "", false},
        BodyCase{"EmptyBody", "", "", false},
        BodyCase{"NotANumber", "document.write('vabc');", "abc", false},
        // Characters, not bytes: three multi-byte characters are taken whole.
        BodyCase{"MultiByteCharacters", "write('v\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80x');",
                 "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", false},
        BodyCase{"NumberThenMultiByte", "write('v4\xC3\xA9\xC3\xA9');", "4\xC3\xA9\xC3\xA9", true},
        // Each byte of a character cut short by the end of the body, and a stray
        // byte, counts as one character shown as U+FFFD, so the question stays
        // valid text.
        BodyCase{"CharacterCutByTheEnd", "write('v4\xE2\x82", "4\xEF\xBF\xBD\xEF\xBF\xBD", true},
        BodyCase{"InvalidByte",
                 "write('v\xFF"
                 "5.0",
                 "\xEF\xBF\xBD"
                 "5.",
                 false},
        BodyCase{"NulIsACharacter", "write('v4\0\0x"s, "4\0\0"s, true}),
    case_name);

struct NumberCase {
    const char* name;
    std::string text;
    double number;
    friend void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }
};

std::string number_case_name(const testing::TestParamInfo<NumberCase>& info) {
    return info.param.name;
}

class VersionNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(VersionNumber, IsTheDecimalNumberAtTheStart) {
    EXPECT_DOUBLE_EQ(version_number(GetParam().text), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, VersionNumber,
    testing::Values(NumberCase{"Plain", "3.6", 3.6}, NumberCase{"TrailingPoint", "10.", 10.0},
                    NumberCase{"WholeNumber", "4", 4.0}, NumberCase{"TrailingZero", "3.10", 3.1},
                    NumberCase{"StopsAtSecondPoint", "3.5.2", 3.5},
                    NumberCase{"StopsAtLetter", "4b2", 4.0},
                    NumberCase{"StopsAtExponent", "1e9", 1.0},
                    NumberCase{"LeadingPoint", ".5", 0.5}, NumberCase{"Negative", "-1.", -1.0},
                    NumberCase{"Positive", "+4.", 4.0}, NumberCase{"Letter", "x", 0.0},
                    NumberCase{"LoneSign", "-", 0.0}, NumberCase{"LonePoint", ".", 0.0},
                    NumberCase{"LeadingSpace", " 4.", 0.0}, NumberCase{"Empty", "", 0.0}),
    number_case_name);

TEST(UpdateQuestion, NamesTheRemoteVersionAsTaken) {
    EXPECT_EQ(update_question("3.6"),
              "A new version (v3.6) is available. Would like to go to the download page?");
    EXPECT_EQ(update_question("10."),
              "A new version (v10.) is available. Would like to go to the download page?");
}

}  // namespace
}  // namespace vantor
