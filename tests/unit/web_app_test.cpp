// Guards the rules of a web app on the desktop: the application id derived
// from a launch name (always one that GIO and D-Bus accept, distinct names kept
// apart), the names and addresses the vantor-webapp command takes or refuses,
// the desktop entry's text as GLib reads it back, and what a purge takes out of
// a preferences file.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "preference_lines.h"
#include "web_app.h"

namespace vantor {
namespace {

using namespace std::string_literals;

// Gives each parameterized case its test name from the case's own name field; gtest takes only
// letters, digits and underscores there, so every case name below is written that way.
template <typename Case>
std::string case_name(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// ---- Application id ------------------------------------------------------

struct IdCase {
    const char* name;
    std::string launch;
    std::string expected;
    // Prints only the case name, so a failure log never shows the raw launch bytes, which may hold
    // NUL or bytes that are no UTF-8.
    friend void PrintTo(const IdCase& c, std::ostream* os) { *os << c.name; }
};

class ApplicationId : public testing::TestWithParam<IdCase> {};

TEST_P(ApplicationId, IsThePrefixAndTheLaunchNameInValidElements) {
    const auto id = application_id(GetParam().launch);
    EXPECT_EQ(id, GetParam().expected);
    EXPECT_TRUE(g_application_id_is_valid(id.c_str())) << id;
    // g_dbus_is_name also accepts unique names, which start with a colon; excluding those leaves a
    // well-known name that the application can own on the bus.
    EXPECT_TRUE(g_dbus_is_name(id.c_str()) && !g_dbus_is_unique_name(id.c_str())) << id;
}

// Traced: in "My Mail (work)!" the two blanks, both parentheses and the mark each become "_",
// giving My_Mail__work__; in "Café 日本" the two-byte é, the blank and each ideograph count as one
// character apiece, so four underscores follow Caf. The s suffix keeps the NUL and the bytes after
// it, which a plain const char* would cut at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Names, ApplicationId,
    testing::Values(
        // The installed desktop entry of the program itself carries this name.
        IdCase{"TheProgramItself", "vantor", "org.vantor.app.vantor"},
        IdCase{"LetterCaseKept", "Portal", "org.vantor.app.Portal"},
        IdCase{"DotsSeparateElements", "mail.example.org", "org.vantor.app.mail.example.org"},
        IdCase{"BlanksAndPunctuation", "My Mail (work)!", "org.vantor.app.My_Mail__work__"},
        IdCase{"HyphenBecomesUnderscore", "team-chat", "org.vantor.app.team_chat"},
        IdCase{"LeadingDigitOfAnElement", "1password.2fa", "org.vantor.app._1password._2fa"},
        IdCase{"EmptyElements", ".a..b.", "org.vantor.app._.a._.b._"},
        IdCase{"EmptyName", "", "org.vantor.app._"},
        IdCase{"OneUnderscorePerCharacter", "Caf\u00e9 \u65e5\u672c", "org.vantor.app.Caf____"},
        IdCase{"BytesThatAreNoUtf8", "a\xff\xfe"s, "org.vantor.app.a__"},
        IdCase{"NulAndSlash", "a\0/b"s, "org.vantor.app.a__b"}),
    case_name<IdCase>);

TEST(ApplicationIdOfLongNames, FitsAFileNameWithDesktopAndKeepsNamesApart) {
    std::set<std::string> ids;
    // The first two names share their first 300 bytes, and 255 dots are 256 empty elements that
    // alone would give 511 characters after the prefix; the id must still stay within
    // kLongestApplicationId and tell each of them apart.
    const std::vector<std::string> names = {
        std::string(300, 'a'), std::string(300, 'a') + "b", std::string(246, 'a') + ".b",
        std::string(232, 'x') + "." + std::string(40, 'y'), std::string(255, '.')};
    for (const auto& name : names) {
        const auto id = application_id(name);
        EXPECT_LE(id.size(), kLongestApplicationId) << name;
        EXPECT_LE(desktop_file_name(name).size(), 255u) << name;
        EXPECT_TRUE(g_application_id_is_valid(id.c_str())) << id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), names.size()) << "every long name has an id of its own";
}

// ---- Names ---------------------------------------------------------------

struct NameRuleCase {
    const char* name;
    std::string web_app;
    std::string problem;  // a piece of the message; empty: the name is taken
    friend void PrintTo(const NameRuleCase& c, std::ostream* os) { *os << c.name; }
};

class WebAppName : public testing::TestWithParam<NameRuleCase> {};

TEST_P(WebAppName, IsTakenOrRefusedWithItsReason) {
    // The folder is passed too because the verdict can depend on it, as the folder test further
    // down shows.
    const auto problem = web_app_name_problem(GetParam().web_app, "/home/me/.local/share/apps");
    if (GetParam().problem.empty()) {
        EXPECT_EQ(problem, std::nullopt);
    } else {
        ASSERT_TRUE(problem.has_value());
        // Only a fragment is matched, so the wording around the quoted character or keyword can
        // change without breaking the case.
        EXPECT_NE(problem->find(GetParam().problem), std::string::npos) << *problem;
    }
}

// Blanks, quotes, $, backquotes and backslashes are taken here, while "%" is refused; 246 bytes
// are taken and 247 refused. ".exe" is found inside foo.exeter as well, so the marker is searched
// anywhere in the name, not only at its end.
INSTANTIATE_TEST_SUITE_P(
    Names, WebAppName,
    testing::Values(
        NameRuleCase{"Plain", "Portal", ""}, NameRuleCase{"AHostName", "mail.example.org", ""},
        NameRuleCase{"BlanksQuotesAndSigns", " Team \"Chat\" $HOME `x` \\ ", ""},
        NameRuleCase{"Percent", "100% Chat", "\"%\""},
        NameRuleCase{"NonAsciiLetters", "Caf\u00e9", ""},
        NameRuleCase{"Longest", std::string(246, 'a'), ""}, NameRuleCase{"Empty", "", "empty"},
        NameRuleCase{"Slash", "a/b", "\"/\""}, NameRuleCase{"OnlySlash", "/", "\"/\""},
        NameRuleCase{"Nul", "a\0b"s, "NUL"}, NameRuleCase{"LeadingDot", ".hidden", "\".\""},
        NameRuleCase{"DotDot", "..", "\".\""}, NameRuleCase{"NotUtf8", "a\xff", "UTF-8"},
        NameRuleCase{"LineBreak", "a\nb", "control"}, NameRuleCase{"Tab", "a\tb", "control"},
        NameRuleCase{"Delete", "a\x7f", "control"},
        NameRuleCase{"LongerThanAFileName", std::string(256, 'a'), "too long"},
        NameRuleCase{"PreferencesFileTooLong", std::string(247, 'a'), "too long"},
        NameRuleCase{"WindowsMarker", "setup.exe", "read this name as"},
        NameRuleCase{"WindowsMarkerInside", "foo.exeter", "read this name as"},
        NameRuleCase{"DebugMarker", "a.debug:b", "read this name as"},
        NameRuleCase{"BundleMarker", "Tool.app:x", "read this name as"}),
    case_name<NameRuleCase>);

// The same name passes in /home/bob/apps but not under /home/bob.exeter, so the marker search
// covers the folder as well as the name.
TEST(WebAppNameInAFolder, IsRefusedWhenTheFolderMakesTheProgramReadAnotherName) {
    EXPECT_NE(web_app_name_problem("Portal", "/home/bob.exeter/apps"), std::nullopt);
    EXPECT_EQ(web_app_name_problem("Portal", "/home/bob/apps"), std::nullopt);
}

// ---- Addresses -----------------------------------------------------------

struct AddressRuleCase {
    const char* name;
    std::string text;
    std::string uri;      // expected address; empty when refused
    std::string problem;  // a piece of the message when refused
    friend void PrintTo(const AddressRuleCase& c, std::ostream* os) { *os << c.name; }
};

class WebAppAddressText : public testing::TestWithParam<AddressRuleCase> {};

TEST_P(WebAppAddressText, IsReadAsTheProgramReadsIt) {
    const auto address = web_app_address(GetParam().text);
    EXPECT_EQ(address.uri, GetParam().uri);
    if (GetParam().uri.empty()) {
        // A refused text must give an empty uri and a message holding the expected fragment; a
        // taken one must give an empty message.
        EXPECT_NE(address.problem.find(GetParam().problem), std::string::npos) << address.problem;
    } else {
        EXPECT_EQ(address.problem, "");
    }
}

// Text without a scheme gets https and, lacking a path, a "/"; bare localhost gets http. Scheme
// and host are lowercased, while path and user info keep their case. Port 99999 lies beyond 65535
// and is refused. The tab and line-break cases guard the preferences line format of the purge
// cases, where a tab precedes the app name and a "win:" line holds the window record.
INSTANTIATE_TEST_SUITE_P(
    Addresses, WebAppAddressText,
    testing::Values(
        AddressRuleCase{"Https", "https://mail.example.org/inbox?a=B#C",
                        "https://mail.example.org/inbox?a=B#C", ""},
        AddressRuleCase{"HttpWithPort", "http://127.0.0.1:8080/", "http://127.0.0.1:8080/", ""},
        AddressRuleCase{"SchemeAndHostLowerCased", "HTTPS://Mail.Example.ORG/Path",
                        "https://mail.example.org/Path", ""},
        AddressRuleCase{"BareHost", "example.org", "https://example.org/", ""},
        AddressRuleCase{"BareHostWithPortAndPath", "example.org:8443/app",
                        "https://example.org:8443/app", ""},
        AddressRuleCase{"Localhost", "localhost:3000", "http://localhost:3000/", ""},
        AddressRuleCase{"UserInfoKept", "https://Me@Example.org/", "https://Me@example.org/", ""},
        AddressRuleCase{"Ftp", "ftp://example.org/", "", "not ftp:"},
        AddressRuleCase{"File", "file:///etc/passwd", "", "not file:"},
        AddressRuleCase{"Script", "javascript:alert(1)", "", "not javascript:"},
        AddressRuleCase{"Mail", "mailto:me@example.org", "", "not mailto:"},
        AddressRuleCase{"NoHost", "https:///path", "", "no host"},
        AddressRuleCase{"AWordIsNoHost", "Portal", "", "no web address"},
        AddressRuleCase{"Empty", "", "", "empty"}, AddressRuleCase{"Blanks", "   ", "", "empty"},
        AddressRuleCase{"BlankInside", "https://example.org/a b", "", "blanks"},
        AddressRuleCase{"TabWouldSplitTheRecord", "https://example.org/\tOther;", "", "blanks"},
        AddressRuleCase{"LineBreakWouldAddALine", "https://example.org/\nwin:1:2:3:4", "",
                        "control"},
        AddressRuleCase{"BadPort", "https://example.org:99999/", "", "no valid address"}),
    case_name<AddressRuleCase>);

// ---- Desktop entry -------------------------------------------------------

struct EntryCase {
    const char* name;
    std::string web_app;
    std::string executable;
    friend void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }
};

class DesktopEntryText : public testing::TestWithParam<EntryCase> {};

// GLib reads the entry back to the same values, and its launcher, which takes
// field codes out and then splits the command as a shell would, finds the
// executable's path as one argument.
TEST_P(DesktopEntryText, ReadsBackAsItsValuesAndStartsTheExecutable) {
    const auto& c = GetParam();
    const auto text = desktop_entry_text(
        {c.web_app, "https://example.org/", c.executable, "/icons/x.png", c.web_app});
    GKeyFile* file = g_key_file_new();
    ASSERT_TRUE(g_key_file_load_from_data(file, text.data(), text.size(), G_KEY_FILE_NONE, nullptr))
        << text;
    // g_key_file_get_string undoes the key file escapes and returns a new string or null; a
    // missing key becomes "(missing)" so the check fails with a readable value instead of building
    // a std::string from null.
    auto value = [&](const char* key) {
        gchar* got = g_key_file_get_string(file, "Desktop Entry", key, nullptr);
        std::string out = got != nullptr ? got : "(missing)";
        g_free(got);
        return out;
    };
    EXPECT_EQ(value("Name"), c.web_app);
    EXPECT_EQ(value("StartupWMClass"), c.web_app);
    EXPECT_EQ(value("Icon"), "/icons/x.png");
    EXPECT_EQ(value("Type"), "Application");

    // Keeps one "%" of each "%%" pair, as the launcher does when it takes field codes out: for
    // Exec "/a/100%%" the loop appends the first "%", sees the second, skips it and yields
    // "/a/100%".
    std::string command;
    const auto exec = value("Exec");
    for (std::size_t i = 0; i < exec.size(); ++i) {
        command += exec[i];
        if (exec[i] == '%' && i + 1 < exec.size() && exec[i + 1] == '%') ++i;
    }
    gchar** argv = nullptr;
    gint argc = 0;
    // g_shell_parse_argv splits on unquoted blanks and honours quotes and backslashes without
    // expanding $ or backquotes, so a single argument equal to the path shows that the quoting
    // held.
    ASSERT_TRUE(g_shell_parse_argv(command.c_str(), &argc, &argv, nullptr)) << exec;
    EXPECT_EQ(argc, 1);
    EXPECT_EQ(std::string(argv[0]), c.executable);
    g_strfreev(argv);
    g_key_file_free(file);
}

// FieldCodeLookalike needs each "%" doubled in Exec, or %u and %f would be read as field codes;
// the backslashes must come through both the key file reading and the shell splitting.
INSTANTIATE_TEST_SUITE_P(
    Names, DesktopEntryText,
    testing::Values(EntryCase{"Plain", "Portal", "/home/me/.local/share/vantor-webapp/bin/Portal"},
                    EntryCase{"Blanks", " My Mail ", "/home/me/apps/ My Mail "},
                    EntryCase{"ShellCharacters", "Team \"Chat\" $HOME `id` 100%",
                              "/home/me/apps/Team \"Chat\" $HOME `id` 100%"},
                    EntryCase{"Backslashes", "a\\b\\\\c", "/home/me/apps/a\\b\\\\c"},
                    EntryCase{"FieldCodeLookalike", "%u %f %%", "/home/me/apps/%u %f %%"},
                    EntryCase{"NonAscii", "Caf\u00e9 \u65e5\u672c",
                              "/home/me/apps/Caf\u00e9 \u65e5\u672c"}),
    case_name<EntryCase>);

// The executable is quoted in Exec, the address goes in Comment, and StartupWMClass carries the
// value passed last, by which the desktop matches the app's windows to this entry.
TEST(DesktopEntryText, IsTheEntryOfAnApplicationWhoseWindowsCarryItsClass) {
    EXPECT_EQ(desktop_entry_text({"Portal", "https://portal.example/", "/apps/Portal",
                                  "/data/portal/site-icon.png", "Portal"}),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Portal\n"
              "Comment=https://portal.example/\n"
              "Exec=\"/apps/Portal\"\n"
              "Icon=/data/portal/site-icon.png\n"
              "Terminal=false\n"
              "Categories=Network;WebBrowser;\n"
              "StartupNotify=true\n"
              "StartupWMClass=Portal\n");
}

// ---- Purge ---------------------------------------------------------------

struct PurgeCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> expected;
    // What purge_records returns: true where only the header, a window record and a blank line
    // remain, false where a foreign line or another app's record stays.
    bool nothing_left;
    friend void PrintTo(const PurgeCase& c, std::ostream* os) { *os << c.name; }
};

class PurgeRecords : public testing::TestWithParam<PurgeCase> {};

TEST_P(PurgeRecords, TakesOutTheNamesRecordsAndKeepsEveryOtherLine) {
    auto lines = GetParam().lines;
    EXPECT_EQ(purge_records(lines, "Portal"), GetParam().nothing_left);
    EXPECT_EQ(lines, GetParam().expected);
}

// The address record ending "\tPortal;" and the line ending "\tPortal:password" both belong to
// Portal, and "portal;" does too, so the match ignores letter case and removes every duplicate;
// comments, other apps' records, the window record and a line that is no UTF-8 all stay.
INSTANTIATE_TEST_SUITE_P(
    Files, PurgeRecords,
    testing::Values(
        PurgeCase{"OnlyTheProgramsLines",
                  {"# Vantor prefs", "https://p.example/\tPortal;",
                   "pbkdf2-sha256$1$a$b\tPortal:password", "win:0:45:960:640", ""},
                  {"# Vantor prefs", "win:0:45:960:640", ""},
                  true},
        PurgeCase{"DuplicatesAndOtherLetterCase",
                  {"# Vantor prefs", "https://a/\tPortal;", "https://b/\tportal;"},
                  {"# Vantor prefs"},
                  true},
        PurgeCase{"ForeignLinesStay",
                  {"# Vantor prefs", "# my note", "https://p.example/\tPortal;",
                   "https://o.example/\tOther;", "junk \xff"},
                  {"# Vantor prefs", "# my note", "https://o.example/\tOther;", "junk \xff"},
                  false},
        PurgeCase{
            "NoRecordsAndAForeignLine", {"# Vantor prefs", "x"}, {"# Vantor prefs", "x"}, false}),
    case_name<PurgeCase>);

}  // namespace
}  // namespace vantor
