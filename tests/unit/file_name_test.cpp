// Guards the names downloaded files get: whatever a site suggests lands as
// one visible file name inside the download folder (no path, no control
// characters, no leading dot, at most 255 bytes, never empty), numbered
// names never overwrite, and the name written to until a file is complete
// is hidden, never one of the final names, and told from every other name.
#include <gtest/gtest.h>

#include <glib.h>

#include <ostream>
#include <set>
#include <string>

#include "file_name.h"

namespace vantor {
namespace {

using namespace std::string_literals;

// One safe_file_name case: a label that names the generated test, the suggestion a site makes, and
// the exact name expected.
struct NameCase {
    const char* name;
    std::string suggested;
    std::string expected;
    // gtest prints only the label, so failures on 10,000-byte or control-byte inputs stay
    // readable.
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

class SafeFileName : public testing::TestWithParam<NameCase> {};

TEST_P(SafeFileName, IsOneVisibleNameInTheFolder) {
    const auto safe = safe_file_name(GetParam().suggested);
    EXPECT_EQ(safe, GetParam().expected);
    // What holds for every name, whatever the case expects.
    EXPECT_FALSE(safe.empty());
    // The long cases expect results of exactly 255 bytes, so this bound leaves at least that much
    // room.
    EXPECT_LE(safe.size(), kMaxFileNameBytes);
    EXPECT_NE(safe.front(), '.');
    EXPECT_EQ(safe.find('/'), std::string::npos);
    // A std::string can hold a NUL, as the NulInside case does, so it must be replaced rather than
    // silently end the name.
    EXPECT_EQ(safe.find('\0'), std::string::npos);
    // Invalid and truncated UTF-8 must come out replaced, so the whole result is checked as UTF-8
    // and not just its ASCII part.
    EXPECT_TRUE(g_utf8_validate(safe.data(), static_cast<gssize>(safe.size()), nullptr));
}

// Far longer than any allowed name: with ".pdf" appended it becomes 251 a's plus ".pdf", 255
// bytes, so the extension survives the cut.
const std::string kLong(10'000, 'a');

// Traced examples: "  . notes.txt  " loses its outer blanks and then its leading dot, giving
// "notes.txt"; anything left empty, such as "....", "///" or "   ", becomes "download"; each
// invalid byte becomes one "_", so 1 + 250 + 4 bytes make the 255-byte result of the last case.
INSTANTIATE_TEST_SUITE_P(
    Suggestions, SafeFileName,
    testing::Values(
        NameCase{"PlainNameKept", "report 2024.pdf", "report 2024.pdf"},
        NameCase{"UnicodeKept", "Übersicht – März.xlsx", "Übersicht – März.xlsx"},
        NameCase{"ParentPathDropped", "../../.bashrc", "bashrc"},
        NameCase{"AbsolutePathDropped", "/etc/passwd", "passwd"},
        NameCase{"BackslashPathDropped", "..\\..\\windows\\evil.bat", "evil.bat"},
        NameCase{"TrailingSlashes", "folder/sub///", "sub"},
        NameCase{"HiddenNameShown", ".hidden", "hidden"}, NameCase{"OnlyDots", "....", "download"},
        NameCase{"DotDot", "..", "download"}, NameCase{"Empty", "", "download"},
        NameCase{"OnlyBlanks", "   ", "download"}, NameCase{"OnlySlashes", "///", "download"},
        NameCase{"BlanksTrimmed", "  . notes.txt  ", "notes.txt"},
        NameCase{"ControlCharacters",
                 "a\tb\nc\x7f"
                 "d\x1b.txt",
                 "a_b_c_d_.txt"},
        NameCase{"NulInside", "evil\0.txt"s, "evil_.txt"},
        NameCase{"C1Control", "a\u0085b.txt", "a_b.txt"},
        NameCase{"RightToLeftOverride", "photo\u202Egpj.exe", "photo_gpj.exe"},
        NameCase{"InvalidUtf8", "caf\xe9.txt", "caf_.txt"},
        NameCase{"TruncatedUtf8", "x\xe2\x82", "x__"},
        NameCase{"LongNameKeepsExtension", kLong + ".pdf", std::string(251, 'a') + ".pdf"},
        NameCase{"LongNameWithoutExtension", kLong, std::string(255, 'a')},
        NameCase{"CutAtABlank", std::string(254, 'a') + "  tail", std::string(254, 'a')},
        NameCase{"LongNameOfInvalidBytes", "a" + std::string(300, '\xc3') + ".txt",
                 "a" + std::string(250, '_') + ".txt"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SafeFileName, CutsLongUnicodeNamesBetweenCharacters) {
    std::string name;
    // 200 two-byte characters make 400 bytes, far more than fits.
    for (int i = 0; i < 200; ++i)
        name += "ü";  // two bytes each
    // With ".txt" taking 4 bytes, 251 remain; 251 would split a "ü", so the cut falls back to 250
    // bytes, 125 whole characters, and the name is 254 bytes.
    const auto safe = safe_file_name(name + ".txt");
    EXPECT_EQ(safe, name.substr(0, 250) + ".txt");
}

// One numbered_file_name case; number 0 stands for the unnumbered name itself.
struct NumberCase {
    const char* name;
    std::string file;
    unsigned number;
    std::string expected;
    friend void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }
};

class NumberedFileName : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberedFileName, PutsTheNumberBeforeTheExtension) {
    const auto numbered = numbered_file_name(GetParam().file, GetParam().number);
    EXPECT_EQ(numbered, GetParam().expected);
    // The number must not push a name already at the limit past it; the name is cut instead.
    EXPECT_LE(numbered.size(), kMaxFileNameBytes);
}

// Traced: 251 a's plus ".pdf" is 255 bytes, and " (12)" needs 5 more, so the stem shrinks to 246
// (246 + 5 + 4 = 255); without an extension, " (7)" needs 4, leaving 251 b's. "site.tar.gz" keeps
// ".tar.gz" whole, while the dot in "Dr. Who and friends" is not taken for an extension.
INSTANTIATE_TEST_SUITE_P(
    Names, NumberedFileName,
    testing::Values(NumberCase{"ZeroIsTheName", "report.pdf", 0, "report.pdf"},
                    NumberCase{"WithExtension", "report.pdf", 1, "report (1).pdf"},
                    NumberCase{"WithoutExtension", "notes", 2, "notes (2)"},
                    NumberCase{"CompressedArchive", "site.tar.gz", 3, "site (3).tar.gz"},
                    NumberCase{"SeveralDots", "v1.2.3.zip", 1, "v1.2.3 (1).zip"},
                    NumberCase{"DotInAPhraseIsNoExtension", "Dr. Who and friends", 1,
                               "Dr. Who and friends (1)"},
                    NumberCase{"LongNameCutToMakeRoom", std::string(251, 'a') + ".pdf", 12,
                               std::string(246, 'a') + " (12).pdf"},
                    NumberCase{"LongNameWithoutExtension", std::string(255, 'b'), 7,
                               std::string(251, 'b') + " (7)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NextFreeName, TakesTheFirstNumberNoFileHas) {
    std::set<std::string> files = {"report.pdf", "report (1).pdf", "report (3).pdf"};
    // taken is the only view next_free_name has of the folder; here it is a lookup in the set.
    const auto taken = [&](const std::string& name) { return files.count(name) > 0; };
    // report.pdf and report (1).pdf exist, so the first free number is 2, even though report
    // (3).pdf also exists.
    EXPECT_EQ(next_free_name("report.pdf", taken), "report (2).pdf");
    EXPECT_EQ(next_free_name("other.pdf", taken), "other.pdf");
    // When every candidate is taken, the result is the empty string, which a caller has to treat
    // as failure.
    EXPECT_EQ(next_free_name("x", [](const std::string&) { return true; }), "")
        << "no name at all rather than one that is taken";
}

TEST(PartialFileName, IsHiddenAndNeverAFinalName) {
    EXPECT_EQ(partial_file_name("report.pdf"), ".report.pdf.part");
    // A name already at the 255-byte limit is cut so the partial name stays within 200 bytes.
    const auto partial = partial_file_name(std::string(255, 'a'));
    EXPECT_LE(partial.size(), 200u) << "room for the engine's own suffix";
    EXPECT_EQ(partial.front(), '.');
    EXPECT_TRUE(partial.ends_with(".part"));
    // safe_file_name drops a leading dot, so no suggested name can ever equal a partial name.
    EXPECT_NE(safe_file_name(partial), partial) << "a site cannot suggest the hidden name";
}

// What the next start may take away from the download folder: the hidden
// names the program writes to, nothing a user could have saved.
TEST(PartialFileName, IsToldFromEveryOtherName) {
    // Every name that partial_file_name produces, including one built from a 255-byte name, is
    // recognised.
    for (const std::string& name : {"report.pdf"s, "a"s, std::string(255, 'a'), "x (2).tar.gz"s})
        EXPECT_TRUE(is_partial_file_name(partial_file_name(name))) << name;
    // Rejected: a name missing the leading dot, a dot with no name before ".part", one that is
    // only dots, a different suffix, and a name holding a slash.
    for (const char* name : {"report.pdf", "report.pdf.part", ".part", "..part", ".hidden.partial",
                             "..x.part", ".a/b.part", ""})
        EXPECT_FALSE(is_partial_file_name(name)) << name;
    // One dot, 250 a's and ".part" make 256 bytes, more than the 200 any partial name is kept to,
    // so it cannot be one.
    EXPECT_FALSE(is_partial_file_name("." + std::string(250, 'a') + ".part")) << "longer than any";
}

}  // namespace
}  // namespace vantor
