// Guards the preferences file as a list of lines: how file text splits into
// lines, which lines are the launch name's records, how records are read and
// put back in place, and that every line the program does not own survives
// reading and writing byte for byte and in its place.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "launch_settings.h"
#include "password_record.h"
#include "preference_lines.h"
#include "window_record.h"

namespace vantor {

// Indexes the names by the enum's integer value, so their order must follow LineKind's
// declaration: Blank, Comment, Window, Address, Password, Other.
void PrintTo(LineKind kind, std::ostream* os) {
    static constexpr const char* kNames[] = {"Blank",   "Comment",  "Window",
                                             "Address", "Password", "Other"};
    *os << kNames[static_cast<int>(kind)];
}

namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

// A stored password record, as a list holds it after a password was set.
const std::string kSalt = "00112233445566778899aabbccddeeff";
// Same salt and digest as in the password record tests, but with the 100000 count, giving a
// well-formed record to store and compare.
const std::string kDigest = "2eb808a3bb3f8a016b18ee343ee9703cf8fca31deba40b23f92e9a0554892854";
const std::string kRecord = "pbkdf2-sha256$100000$" + kSalt + "$" + kDigest;

// Feeds each case's name to gtest as the test name; gtest needs these unique and made only of
// letters, digits or underscores.
template <typename Case>
std::string case_name(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// ---- Splitting and joining ------------------------------------------------

struct SplitCase {
    // Raw file text and the lines split_lines must cut it into.
    const char* name;
    std::string text;
    Lines expected;
    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
};

class SplitLines : public testing::TestWithParam<SplitCase> {};

// Each "\n", "\r\n" or lone "\r" ends a line, so a file that ends with a line end gives a trailing
// empty line, and empty text still gives one empty line.
TEST_P(SplitLines, EndsALineAtEveryLineEnd) {
    EXPECT_EQ(split_lines(GetParam().text), GetParam().expected);
}

// CrBeforeCrLf: the first '\r' ends "a", then "\r\n" ends an empty line, giving a, "", b.
// LfThenCr: '\n' ends "a", then the lone '\r' ends an empty line. Tabs, NUL and bytes that are no
// UTF-8 stay in the line.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitLines,
    testing::Values(SplitCase{"Lf", "a\nb\nc\n", {"a", "b", "c", ""}},
                    SplitCase{"CrLf", "a\r\nb\r\nc\r\n", {"a", "b", "c", ""}},
                    SplitCase{"Cr", "a\rb\rc\r", {"a", "b", "c", ""}},
                    SplitCase{"NoFinalLineEnd", "a\nb", {"a", "b"}},
                    SplitCase{"EmptyText", "", {""}}, SplitCase{"LineEndOnly", "\n", {"", ""}},
                    SplitCase{"BlankLinesKept", "a\n\n \nb\n", {"a", "", " ", "b", ""}},
                    SplitCase{"MixedLineEnds", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
                    SplitCase{"StrayCrInLfFile",
                              "one\ntwo\rthree\nfour\n",
                              {"one", "two", "three", "four", ""}},
                    SplitCase{"CrBeforeCrLf", "a\r\r\nb", {"a", "", "b"}},
                    SplitCase{"LfThenCr", "a\n\rb", {"a", "", "b"}},
                    SplitCase{"OtherBytesKept", "\ta\0b\t\n\xff\xfe"s, {"\ta\0b\t"s, "\xff\xfe"}}),
    case_name<SplitCase>);

// Lines that are empty or all spaces are dropped; a tab-only line and untrimmed text are kept as
// they are; every kept line ends with "\n", and no lines or only blank lines give empty text.
TEST(JoinLines, WritesEveryLineThatIsNotBlankWithLf) {
    EXPECT_EQ(join_lines({"# Vantor prefs", "", "   ", "\t", "  kept untrimmed  ", "x\tPortal;"}),
              "# Vantor prefs\n\t\n  kept untrimmed  \nx\tPortal;\n");
    EXPECT_EQ(join_lines({"", "  "}), "");
    EXPECT_EQ(join_lines({}), "");
}

// ---- Kinds of line --------------------------------------------------------

struct KindCase {
    // A launch name, one line, and the kind line_kind must report for that line under that launch
    // name.
    const char* name;
    std::string launch;
    std::string line;
    LineKind expected;
    friend void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }
};

class KindOfLine : public testing::TestWithParam<KindCase> {};

// The cases fix the rules. Blank means only spaces, so a tab makes Other. '#' or "win:" in any
// case, after leading spaces, decides before any key. Otherwise the key is the piece between the
// first tab and the next; without its surrounding blanks and ignoring letter case, including Ö, it
// must equal the launch name plus ";" or ":password". The value before the tab is not checked, but
// a NUL after the key makes the line Other.
TEST_P(KindOfLine, IsTakenFromTheTrimmedLine) {
    EXPECT_EQ(line_kind(GetParam().line, GetParam().launch), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, KindOfLine,
    testing::Values(
        KindCase{"Empty", "Portal", "", LineKind::Blank},
        KindCase{"SpacesOnly", "Portal", "    ", LineKind::Blank},
        KindCase{"TabOnlyIsNotBlank", "Portal", "\t", LineKind::Other},
        KindCase{"Header", "Portal", "# Vantor prefs", LineKind::Comment},
        KindCase{"IndentedComment", "Portal", "   # note", LineKind::Comment},
        KindCase{"CommentShapedLikeARecord", "Portal", "#a.example\tPortal;", LineKind::Comment},
        KindCase{"WindowRecord", "Portal", "win:1:2:3:4", LineKind::Window},
        KindCase{"WindowRecordCapitals", "Portal", "WIN:1:2:3:4", LineKind::Window},
        KindCase{"WindowRecordIndented", "Portal", "  win:1:2:3:4", LineKind::Window},
        KindCase{"WindowTagShapedLikeARecord", "Portal", "win:a\tPortal;", LineKind::Window},
        KindCase{"WindowTagWithoutColon", "Portal", "window", LineKind::Other},
        KindCase{"Address", "Portal", "https://a.example/\tPortal;", LineKind::Address},
        KindCase{"AddressKeyInOtherCase", "Portal", "a.example\tPORTAL;", LineKind::Address},
        KindCase{"AddressKeyWithBlanks", "Portal", "a.example\t  portal;  ", LineKind::Address},
        KindCase{"AddressIndented", "Portal", "   a.example\tPortal;", LineKind::Address},
        KindCase{"AddressWithFurtherPieces", "Portal", "a.example\tPortal;\tmore",
                 LineKind::Address},
        KindCase{"AddressSavedEmpty", "Portal", "\tPortal;", LineKind::Address},
        KindCase{"AddressNonAsciiName", "Vantör", "a.example\tVANTÖR;", LineKind::Address},
        KindCase{"AddressOfBlankPaddedName", " Portal ", "a.example\t Portal ;", LineKind::Address},
        KindCase{"Password", "Portal", kRecord + "\tPortal:password", LineKind::Password},
        KindCase{"PasswordKeyInOtherCase", "Portal", "x\tportal:PASSWORD", LineKind::Password},
        KindCase{"OtherLaunchName", "Portal", "a.example\tOther;", LineKind::Other},
        KindCase{"LongerLaunchName", "Portal", "a.example\tPortalX;", LineKind::Other},
        KindCase{"ShorterLaunchName", "PortalX", "a.example\tPortal;", LineKind::Other},
        KindCase{"KeyWithoutSuffix", "Portal", "a.example\tPortal", LineKind::Other},
        KindCase{"BlankInsideKey", "Portal", "a.example\tPortal ;", LineKind::Other},
        KindCase{"TextAfterSuffix", "Portal", "a.example\tPortal;x", LineKind::Other},
        KindCase{"KeyIsTheSecondPiece", "Portal", "a.example\t\tPortal;", LineKind::Other},
        KindCase{"NoTab", "Portal", "a.example Portal;", LineKind::Other},
        KindCase{"KeyAlone", "Portal", "Portal;", LineKind::Other},
        KindCase{"EmptyKey", "Portal", "a.example\t", LineKind::Other},
        KindCase{"BlankKey", "Portal", "a.example\t   \tPortal;", LineKind::Other},
        KindCase{"LongerPasswordKey", "Portal", "x\tPortal:password:old", LineKind::Other},
        KindCase{"InvalidUtf8Value", "Portal", "\xff\xfe\tPortal;", LineKind::Address},
        KindCase{"NulInKey", "Portal", "x\tPortal;\0"s, LineKind::Other}),
    case_name<KindCase>);

// ---- Reading --------------------------------------------------------------

TEST(ReadRecords, EveryKindOfLineEndGivesTheSameRecords) {
    // One file with a foreign comment, another launch name's record, then Portal's address, window
    // and password records; only the line ends change between cases.
    const Lines file = {"# Vantor prefs", "x\tOther;", "a.example\tPortal;", "win:300:300:800:600",
                        kRecord + "\tPortal:password"};
    const auto joined = [&](const std::string& end) {
        std::string text;
        for (const auto& line : file)
            text += line + end;
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
    };
    // In the stray-CR case the '\r' cuts "x\tOther;" and "junk" into two foreign lines, and
    // Portal's records still read the same.
    const Case cases[] = {
        {"LF", joined("\n")},
        {"CR LF", joined("\r\n")},
        {"CR", joined("\r")},
        {"no final line end", joined("\n").substr(0, joined("\n").size() - 1)},
        {"mixed", "# Vantor prefs\r\nx\tOther;\ra.example\tPortal;\nwin:300:300:800:600\r" +
                      kRecord + "\tPortal:password\r\n"},
        {"stray CR in an LF file",
         "# Vantor prefs\nx\tOther;\rjunk\na.example\tPortal;\n"
         "win:300:300:800:600\n" +
             kRecord + "\tPortal:password\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lines = split_lines(c.text);
        // url starts as the launch name because read_records leaves it untouched when there is no
        // address record, and the launch name is then the address.
        std::string url = "Portal", pass;
        read_records(lines, "Portal", url, pass);
        // The window record is read from the same lines by a separate call; read_records does not
        // touch it.
        const WindowGeometry coords = read_window_record(lines);
        EXPECT_EQ(url, "a.example");
        EXPECT_EQ(pass, kRecord);
        EXPECT_EQ(coords, (WindowGeometry{300, 300, 800, 600}));
    }
}

// A launch name, the lines of a list, and the address read_records should give.
struct AddressCase {
    const char* name;
    std::string launch;
    Lines lines;
    std::string expected;
    friend void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }
};

class ReadAddress : public testing::TestWithParam<AddressCase> {};

// The first address record of the launch name wins. These lists hold no password record, so pass
// must stay empty.
TEST_P(ReadAddress, TakesTheFirstRecordOfTheLaunchName) {
    const auto& c = GetParam();
    std::string url = c.launch, pass;
    read_records(c.lines, c.launch, url, pass);
    EXPECT_EQ(url, c.expected);
    EXPECT_EQ(pass, "");
}

// The value is trimmed, and only the scheme and host are lower-cased; path and query keep their
// case. Without a scheme, the text up to the first '/' is lower-cased. A record saved with an
// empty value gives an empty address, not the launch name. A launch name padded with blanks does
// not own a record written for the plain name.
INSTANTIATE_TEST_SUITE_P(
    Lists, ReadAddress,
    testing::Values(
        AddressCase{"NoRecordKeepsTheLaunchName", "Portal", {"# Vantor prefs", ""}, "Portal"},
        AddressCase{"EmptyList", "Portal", {}, "Portal"},
        AddressCase{"SchemeAndHostLowerCasedRestKept",
                    "Portal",
                    {"  HTTPS://Intranet.Example.COM/Reports/Q1?Year=A  \tPortal;"},
                    "https://intranet.example.com/Reports/Q1?Year=A"},
        AddressCase{"HostWithoutSchemeLowerCased",
                    "Portal",
                    {"Intranet.Example.COM/Path\tPortal;"},
                    "intranet.example.com/Path"},
        AddressCase{"FirstOfTwoCounts",
                    "Portal",
                    {"a.example\tPortal;", "b.example\tPortal;"},
                    "a.example"},
        AddressCase{"AfterForeignLines",
                    "Portal",
                    {"# Vantor prefs", "#b.example\tPortal;", "win:1:2:3:4", "b.example\tOther;",
                     "junk", "a.example\tPortal;"},
                    "a.example"},
        AddressCase{"SavedEmpty", "Portal", {"\tPortal;"}, ""},
        AddressCase{"WrittenByCapitalLaunchName", "Portal", {"a.example\tPORTAL;"}, "a.example"},
        AddressCase{"ReadByCapitalLaunchName", "PORTAL", {"a.example\tPortal;"}, "a.example"},
        AddressCase{"BlankPaddedLaunchName", " Portal ", {"a.example\t Portal ;"}, "a.example"},
        AddressCase{"BlankPaddedLaunchNameOwnsNotThePlainOne",
                    " Portal ",
                    {"a.example\tPortal;"},
                    " Portal "}),
    case_name<AddressCase>);

// A stored record is returned as written, with its upper-case hex kept, and the clear password
// line after it is ignored because the first password record counts.
TEST(ReadRecords, KeepsAStoredPasswordRecordUnchanged) {
    const std::string upper_hex =
        "pbkdf2-sha256$100000$00112233445566778899AABBCCDDEEFF$"
        "2EB808A3BB3F8A016B18EE343EE9703CF8FCA31DEBA40B23F92E9A0554892854";
    const Lines lines = {"# Vantor prefs", upper_hex + "\tPortal:password",
                         "Geheim\tPortal:password"};
    std::string url = "Portal", pass;
    read_records(lines, "Portal", url, pass);
    EXPECT_EQ(pass, upper_hex);
    EXPECT_EQ(url, "Portal");
}

// An empty first password record gives no password, and the record after it is not used.
TEST(ReadRecords, EmptyPasswordValueMeansNoPassword) {
    std::string url = "Portal", pass;
    read_records({"\tPortal:password", kRecord + "\tPortal:password"}, "Portal", url, pass);
    EXPECT_EQ(pass, "");
}

// Any value that does not parse as a record, malformed records and a count over 32 bits included,
// is taken as a clear password and hashed with kPasswordIterations. The check below shows the hash
// is of the exact value, blanks kept.
TEST(ReadRecords, TurnsAClearPasswordIntoAStoredRecord) {
    struct Case {
        const char* name;
        std::string value;
    };
    const Case cases[] = {
        {"plain text", "Geheim"},
        {"text with blanks", "mein Geheim"},
        {"marker with a field missing", "pbkdf2-sha256$100000$00112233445566778899aabbccddeeff"},
        {"salt of the wrong length", "pbkdf2-sha256$100000$0011$" + kDigest},
        {"count beyond 32 bits", "pbkdf2-sha256$4294967296$" + kSalt + "$" + kDigest},
        {"record with a blank before the tab", kRecord + " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Lines lines = {"# Vantor prefs", c.value + "\tPortal:password"};
        std::string url = "Portal", pass;
        read_records(lines, "Portal", url, pass);
        const auto stored = parse_password_record(pass);
        ASSERT_TRUE(stored.has_value()) << pass;
        // The fresh record must use the program's count and must accept the clear value it was
        // made from.
        EXPECT_EQ(stored->iterations, kPasswordIterations);
        EXPECT_TRUE(password_matches(c.value, pass));
        // The clear value stays in the list until the next write replaces it.
        EXPECT_EQ(lines[1], c.value + "\tPortal:password");
    }
}

// ---- Writing --------------------------------------------------------------

struct WriteCase {
    // Launch name, list before, address and password record to write, and the list expected after.
    const char* name;
    std::string launch;
    Lines before;
    std::string url;
    std::string pass;
    Lines after;
    friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }
};

class WriteRecords : public testing::TestWithParam<WriteCase> {};

// write_records edits the list in place and leaves every line it does not own where it was.
TEST_P(WriteRecords, PutsRecordsInPlace) {
    const auto& c = GetParam();
    auto lines = c.before;
    write_records(lines, c.launch, c.url, c.pass);
    EXPECT_EQ(lines, c.after);
}

// Expected password line for launch name Portal; the key is written with the writer's own letter
// case.
const std::string kPasswordLine = kRecord + "\tPortal:password";

INSTANTIATE_TEST_SUITE_P(
    Placement, WriteRecords,
    testing::Values(
        WriteCase{"AddressOverItsRecord",
                  "Portal",
                  {"# Vantor prefs", "old.example\tPortal;", "win:1:2:3:4"},
                  "new.example",
                  "",
                  {"# Vantor prefs", "new.example\tPortal;", "win:1:2:3:4"}},
        WriteCase{"AddressOverTheFirstOfTwo",
                  "Portal",
                  {"a.example\tPortal;", "b.example\tPortal;"},
                  "c.example",
                  "",
                  {"c.example\tPortal;", "b.example\tPortal;"}},
        WriteCase{"AddressOverTheFirstBlankLine",
                  "Portal",
                  {"# Vantor prefs", "x\tOther;", "   ", "", "# end"},
                  "new.example",
                  "",
                  {"# Vantor prefs", "x\tOther;", "new.example\tPortal;", "", "# end"}},
        WriteCase{"AddressAppended",
                  "Portal",
                  {"# Vantor prefs", "x\tOther;"},
                  "new.example",
                  "",
                  {"# Vantor prefs", "x\tOther;", "new.example\tPortal;"}},
        WriteCase{"AddressTrimmed",
                  "Portal",
                  {"old\tPortal;"},
                  "  new.example  ",
                  "",
                  {"new.example\tPortal;"}},
        WriteCase{"AddressKeptAsTyped",
                  "Portal",
                  {"old\tPortal;"},
                  "HTTPS://New.Example/Path",
                  "",
                  {"HTTPS://New.Example/Path\tPortal;"}},
        WriteCase{"WritersLetterCase",
                  "PORTAL",
                  {"old.example\tPortal;"},
                  "new.example",
                  "",
                  {"new.example\tPORTAL;"}},
        WriteCase{"LookalikesNotReplaced",
                  "Portal",
                  {"#old\tPortal;", "old\tPortal ;", "old Portal;", "win:old\tPortal;",
                   "old\tPortalX;", "\t"},
                  "new",
                  "",
                  {"#old\tPortal;", "old\tPortal ;", "old Portal;", "win:old\tPortal;",
                   "old\tPortalX;", "\t", "new\tPortal;"}},
        // A duplicate left behind would be the address at the next start.
        WriteCase{"AddressOfTheLaunchNameRemovesEveryRecord",
                  "Portal",
                  {"# Vantor prefs", "a.example\tPortal;", "x\tOther;", "b.example\tPortal;"},
                  "Portal",
                  "",
                  {"# Vantor prefs", "x\tOther;"}},
        WriteCase{"PaddedAddressOfTheLaunchNameRemovesTheRecord",
                  "Portal",
                  {"a.example\tPortal;"},
                  "  Portal  ",
                  "",
                  {}},
        WriteCase{"AddressOfTheLaunchNameWithoutRecord",
                  "Portal",
                  {"# Vantor prefs", ""},
                  "Portal",
                  "",
                  {"# Vantor prefs", ""}},
        WriteCase{"BlankPaddedLaunchNameAddress",
                  " Portal ",
                  {"# Vantor prefs", ""},
                  "a.example",
                  "",
                  {"# Vantor prefs", "a.example\t Portal ;"}},
        WriteCase{"BlankPaddedLaunchNameAsAddress",
                  " Portal ",
                  {"# Vantor prefs", "", "a.example\t Portal ;"},
                  " Portal ",
                  "",
                  {"# Vantor prefs", ""}},
        WriteCase{"PasswordOverItsRecord",
                  "Portal",
                  {"# Vantor prefs", "Geheim\tPORTAL:password", "win:1:2:3:4"},
                  "Portal",
                  kRecord,
                  {"# Vantor prefs", kPasswordLine, "win:1:2:3:4"}},
        WriteCase{"PasswordAfterAddressTakesTheNextBlank",
                  "Portal",
                  {"# Vantor prefs", "", "x\tOther;", ""},
                  "new.example",
                  kRecord,
                  {"# Vantor prefs", "new.example\tPortal;", "x\tOther;", kPasswordLine}},
        WriteCase{"PasswordAppended",
                  "Portal",
                  {"# Vantor prefs", "new.example\tPortal;"},
                  "new.example",
                  kRecord,
                  {"# Vantor prefs", "new.example\tPortal;", kPasswordLine}},
        WriteCase{"EmptyPasswordRemovesEveryRecord",
                  "Portal",
                  {"a\tPortal:password", "x\tOther;", "b\tPortal:password"},
                  "Portal",
                  "",
                  {"x\tOther;"}},
        WriteCase{"RemovalLeavesOtherLaunchNames",
                  "Portal",
                  {"a\tOther;", "x\tPortal;", "p\tOther:password", "q\tPortal:password"},
                  "Portal",
                  "",
                  {"a\tOther;", "p\tOther:password"}}),
    case_name<WriteCase>);

// An empty address is a real value, written as "\tPortal;", unlike an address equal to the launch
// name, which writes nothing. Read back it stays empty; writing the same values leaves the text
// unchanged, and a new address overwrites that line.
TEST(WriteRecords, AddressSavedEmptyIsReplacedInPlace) {
    Lines lines = {"# Vantor prefs", "", "x\tOther;"};
    write_records(lines, "Portal", "", "");
    ASSERT_EQ(lines, (Lines{"# Vantor prefs", "\tPortal;", "x\tOther;"}));

    lines = split_lines(join_lines(lines));
    std::string url = "Portal", pass;
    read_records(lines, "Portal", url, pass);
    EXPECT_EQ(url, "");

    write_records(lines, "Portal", url, pass);
    EXPECT_EQ(join_lines(lines), "# Vantor prefs\n\tPortal;\nx\tOther;\n");

    write_records(lines, "Portal", "a.example", pass);
    EXPECT_EQ(join_lines(lines), "# Vantor prefs\na.example\tPortal;\nx\tOther;\n");
}

// A launch name with blanks is written verbatim into the key, as "  My Portal ;", and read_records
// still finds both records by that name, so a second write overwrites them rather than adding new
// ones.
TEST(WriteRecords, BlankPaddedLaunchNameFindsItsOwnRecords) {
    const std::string launch = "  My Portal ";
    Lines lines = split_lines("# Vantor prefs\n");
    write_records(lines, launch, "a.example", kRecord);
    const auto first = join_lines(lines);

    lines = split_lines(first);
    std::string url = launch, pass;
    read_records(lines, launch, url, pass);
    EXPECT_EQ(url, "a.example");
    EXPECT_EQ(pass, kRecord);

    write_records(lines, launch, "b.example", kRecord);
    EXPECT_EQ(join_lines(lines),
              "# Vantor prefs\nb.example\t  My Portal ;\n" + kRecord + "\t  My Portal :password\n");
}

// ---- Whole files ----------------------------------------------------------

TEST(PrefsFile, ExampleFileOfTheLaunchNamePortal) {
    // A new file holding only the header: no records, so the address is the launch name and the
    // password is empty.
    auto lines = split_lines("# Vantor prefs\n");
    std::string url = "Portal", pass;
    read_records(lines, "Portal", url, pass);
    WindowGeometry coords = read_window_record(lines);
    EXPECT_EQ(url, "Portal");
    EXPECT_EQ(pass, "");

    // The Preferences dialog saves an address and a password; the window was resized.
    url = "file:///srv/portal/index.html";
    // The record is made from a fresh salt, so the expected text below is built from this value
    // rather than fixed.
    pass = make_password_record("Geheim");
    coords = {120, 80, 1024, 700};
    // After the address took the header's trailing blank line and the password was appended, the
    // expected text places the new window line between them.
    write_records(lines, "Portal", url, pass);
    write_window_record(lines, coords);
    const auto text = join_lines(lines);
    EXPECT_EQ(text,
              "# Vantor prefs\n"
              "file:///srv/portal/index.html\tPortal;\n"
              "win:120:80:1024:700\n" +
                  pass + "\tPortal:password\n");

    // Reading the written text back must give the very values that were written.
    lines = split_lines(text);
    std::string url_again = "Portal", pass_again;
    read_records(lines, "Portal", url_again, pass_again);
    const WindowGeometry coords_again = read_window_record(lines);
    EXPECT_EQ(url_again, url);
    EXPECT_EQ(pass_again, pass);
    EXPECT_EQ(coords_again, coords);
}

// Lines of a file full of lines the program does not own, around the records
// of the launch name Portal.
enum class Role { Foreign, Blank, Address, Window, Password };

// One fixture line and what the written file must hold in its place.
struct FixtureLine {
    std::string text;
    Role role;
};

// Foreign lines must come back byte for byte; Blank lines vanish because join_lines drops them;
// Address, Window and Password lines are Portal's records, rewritten in place. The later
// "second.example\tportal;" stays foreign because only the first address record counts.
const std::vector<FixtureLine> kFixture = {
    {"# Vantor prefs", Role::Foreign},
    {"# comment with\ttab and trailing blanks   ", Role::Foreign},
    {"https://other.example/\tOther;", Role::Foreign},
    {kRecord + "\tOther:password", Role::Foreign},
    {"", Role::Blank},
    {"junk without a tab", Role::Foreign},
    {"   indented junk   ", Role::Foreign},
    {"  win:5:5:300:300", Role::Foreign},
    {"\xff\xfe bytes \xc3\x28 that are no UTF-8\tInvalid;", Role::Foreign},
    {"nul\0inside\tNul;\0"s, Role::Foreign},
    {"\t", Role::Foreign},
    {"\t\t\tPortal;", Role::Foreign},
    {"#old.example\tPortal;", Role::Foreign},
    {"old.example\tPortal ;", Role::Foreign},
    {"    ", Role::Blank},
    {"  HTTPS://Old.Example/Reports/Q1  \tPortal;", Role::Address},
    {"Portal;", Role::Foreign},
    {"win:10:20:800:600:9", Role::Window},
    {"WIN:1:1:1:1", Role::Foreign},
    {"Geheim\tPORTAL:password", Role::Password},
    {"second.example\tportal;", Role::Foreign},
    {"\tOther;", Role::Foreign},
    {"x\tPortal:password:old", Role::Foreign},
    {"", Role::Blank},
};

// One start and quit of the program: the settings read from the file's text,
// then written back.
std::string read_and_write(const std::string& text, LaunchSettings& settings) {
    // Overwrites the caller's settings so the test can inspect what was read as well as the text
    // written.
    settings = LaunchSettings::read(text, "Portal");
    return settings.write("Portal");
}

// Repeated for each of the three line ends; the output always uses "\n".
TEST(PrefsFile, ForeignLinesSurviveByteForByteAndInPlace) {
    for (const std::string line_end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(line_end));
        std::string text;
        // No line end after the last fixture line, but that line is empty, so the text still ends
        // with a line end.
        for (std::size_t i = 0; i < kFixture.size(); ++i) {
            text += kFixture[i].text;
            if (i + 1 < kFixture.size()) text += line_end;
        }

        LaunchSettings settings;
        const auto written = read_and_write(text, settings);
        EXPECT_EQ(settings.address, "https://old.example/Reports/Q1");
        // The test expects the stored y of 20 to read as 45, and the window line to be written
        // back with its four values only, dropping the trailing :9.
        EXPECT_EQ(settings.window, (WindowGeometry{10, 45, 800, 600}));
        const auto& pass = settings.password_record;
        ASSERT_TRUE(parse_password_record(pass).has_value());
        EXPECT_TRUE(password_matches("Geheim", pass));

        std::string expected;
        for (const auto& line : kFixture) {
            switch (line.role) {
                case Role::Foreign:
                    expected += line.text + "\n";
                    break;
                case Role::Blank:
                    break;
                case Role::Address:
                    expected += "https://old.example/Reports/Q1\tPortal;\n";
                    break;
                case Role::Window:
                    expected += "win:10:45:800:600\n";
                    break;
                case Role::Password:
                    // The clear password "Geheim" was hashed while reading, so the expected line
                    // carries that record under the writer's "Portal" key.
                    expected += pass + "\tPortal:password\n";
                    break;
            }
        }
        EXPECT_EQ(written, expected);

        // A second start must write exactly the same bytes and keep the record: once hashed, the
        // password is not hashed again with a new salt.
        LaunchSettings again;
        EXPECT_EQ(read_and_write(written, again), written);
        EXPECT_EQ(again.password_record, pass);
    }
}

// A new file has no records, so the address is the launch name and writes no address line; only
// the window line is written, from kFirstStartGeometry, and the header's trailing blank line is
// dropped.
TEST(LaunchSettings, ANewFileShowsTheLaunchNameAndWritesTheFirstStartWindow) {
    auto settings = LaunchSettings::read("# Vantor prefs\n", "Portal");
    EXPECT_EQ(settings.address, "Portal");
    EXPECT_EQ(settings.password_record, "");
    EXPECT_EQ(settings.window, kFirstStartGeometry);
    EXPECT_EQ(settings.write("Portal"), "# Vantor prefs\nwin:0:45:640:480\n");
}

}  // namespace
}  // namespace vantor
