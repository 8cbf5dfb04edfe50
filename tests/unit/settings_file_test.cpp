// Guards the settings file of a launch name: values come back as written,
// every line it does not own survives a write byte for byte, the file is
// private to the user, and a file that cannot be read reads as no settings
// and is never written over.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "files.h"
#include "settings_file.h"

namespace vantor {
namespace {

// Each test gets a folder of its own from g_dir_make_tmp, which replaces XXXXXX with a unique
// suffix, and TearDown deletes the whole tree again.
class SettingsFolder : public testing::Test {
  protected:
    void SetUp() override { folder_ = GText(g_dir_make_tmp("settings-XXXXXX", nullptr)).get(); }
    void TearDown() override {
        const std::string command = "rm -rf '" + folder_ + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }
    std::string path(const std::string& name) const { return path_in(folder_, name); }
    // Returns the exact bytes on disk, read with a cap of 1 << 20, that is 1,048,576 bytes.
    static std::string contents(const std::string& path) {
        return read_regular_file(path, 1 << 20).text;
    }

    std::string folder_;
};

// Three new groups are added to a file written by someone else. The comment, the double space
// inside a value and a localized key such as Name[de] must all come back unchanged.
TEST_F(SettingsFolder, ValuesComeBackAndForeignLinesStayAsTheyWere) {
    const auto file = path("vantor/mail.ini");
    const std::string foreign =
        "# Written by hand\n"
        "[Someone Else]\n"
        "Key=value with  two blanks\n"
        "Name[de]=Post\n"
        "\n";
    // The vantor subfolder does not exist yet, and the stat at the end needs it to exist after the
    // writes.
    ASSERT_TRUE(replace_private_file(file, foreign));
    SettingsFile settings(file);
    ASSERT_EQ(settings.read(), SettingsFile::State::Read);
    settings.set_text("Identity", "UserAgent", "desktop");
    settings.set_list("Links", "KeepInApp", {"example.com", "login.example.org"});
    settings.set_flag("Background", "Enabled", true);
    std::string error;
    ASSERT_TRUE(settings.write(error)) << error;

    const auto text = contents(file);
    // The foreign text must still be the exact prefix of the file, so new groups can only go after
    // it, never in between.
    EXPECT_EQ(text.substr(0, foreign.size()), foreign) << text;
    SettingsFile again(file);
    ASSERT_EQ(again.read(), SettingsFile::State::Read);
    EXPECT_EQ(again.text("Identity", "UserAgent"), "desktop");
    EXPECT_EQ(again.list("Links", "KeepInApp"),
              (std::vector<std::string>{"example.com", "login.example.org"}));
    EXPECT_EQ(again.flag("Background", "Enabled"), true);
    EXPECT_EQ(again.text("Someone Else", "Key"), "value with  two blanks");
    EXPECT_EQ(again.keys("Someone Else"), (std::vector<std::string>{"Key", "Name[de]"}));
    EXPECT_EQ(again.flag("Identity", "UserAgent"), std::nullopt) << "not a flag";

    GStatBuf info{};
    ASSERT_EQ(g_stat(file.c_str(), &info), 0);
    // Masking with 0777 keeps only the permission bits; 0600 is read and write for the owner and
    // nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(g_stat(path("vantor").c_str(), &info), 0);
}

// Missing is a state of its own, apart from Damaged, so unlike the damaged cases this file can be
// written.
TEST_F(SettingsFolder, AMissingFileIsNoSettingsAndAWriteMakesItPrivately) {
    const auto file = path("new/folder/app.ini");
    SettingsFile settings(file);
    EXPECT_EQ(settings.read(), SettingsFile::State::Missing);
    EXPECT_TRUE(settings.list("Links", "KeepInApp").empty());
    settings.set_list("Links", "KeepInApp", {"example.com"});
    // Setting and then removing the only key leaves the Links group empty, and the write must drop
    // its header too, giving a file of zero bytes.
    settings.remove("Links", "KeepInApp");
    std::string error;
    ASSERT_TRUE(settings.write(error)) << error;
    EXPECT_EQ(contents(file), "") << "a group with nothing left goes too";
    GStatBuf info{};
    ASSERT_EQ(g_stat(path("new/folder").c_str(), &info), 0);
    // Both missing folders in new/folder are created, and the inner one must be owner-only, 0700.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

struct EditCase {
    const char* name;
    std::string before;
    void (*edit)(SettingsFile& settings);
    std::string after;
};

class SettingsEdit : public SettingsFolder, public testing::WithParamInterface<EditCase> {};

TEST_P(SettingsEdit, TouchesTheLineOfItsKeyAlone) {
    const auto file = path("app.ini");
    ASSERT_TRUE(replace_private_file(file, GetParam().before));
    SettingsFile settings(file);
    ASSERT_EQ(settings.read(), SettingsFile::State::Read);
    GetParam().edit(settings);
    std::string error;
    ASSERT_TRUE(settings.write(error)) << error;
    EXPECT_EQ(contents(file), GetParam().after);
    // What was read back from the new lines is what the edit asked for.
    SettingsFile again(file);
    ASSERT_EQ(again.read(), SettingsFile::State::Read);
    // These three groups cover every group the cases write, and only keys that the edited object
    // still holds are compared.
    for (const auto& group : {"Links", "Identity", "Else"}) {
        for (const auto& key : settings.keys(group))
            EXPECT_EQ(again.text(group, key), settings.text(group, key)) << group << " " << key;
    }
}

// Spaces around = on KeepInApp, a comment inside the group, a blank line before [Else] and no
// final newline let each case show which of these a write leaves alone.
const std::string kLinks =
    "# mine\n[Links]\n# a comment\nKeepInApp = a.example;\nOther=1\n\n[Else]\nX=y";

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsEdit,
    testing::Values(
        EditCase{"ReplacesAKeyWhereItStands", kLinks,
                 [](SettingsFile& s) { s.set_list("Links", "KeepInApp", {"b.example"}); },
                 "# mine\n[Links]\n# a comment\nKeepInApp=b.example;\nOther=1\n\n[Else]\nX=y"},
        EditCase{"AddsAKeyAtTheEndOfItsGroup", kLinks,
                 [](SettingsFile& s) { s.set_flag("Links", "Ask", true); },
                 "# mine\n[Links]\n# a comment\nKeepInApp = a.example;\nOther=1\nAsk=true\n\n"
                 "[Else]\nX=y"},
        EditCase{"RemovesOnlyItsLine", kLinks, [](SettingsFile& s) { s.remove("Links", "Other"); },
                 "# mine\n[Links]\n# a comment\nKeepInApp = a.example;\n\n[Else]\nX=y"},
        EditCase{"AddsAGroupAtTheEnd", "[Else]\nX=y\n",
                 [](SettingsFile& s) { s.set_text("Identity", "UserAgent", " lead\\and\nnew"); },
                 "[Else]\nX=y\n\n[Identity]\nUserAgent=\\slead\\\\and\\nnew\n"},
        EditCase{"TheLastKeyOfTwoCounts", "[Links]\nA=1\nA=2\n",
                 [](SettingsFile& s) { s.set_text("Links", "A", "3"); }, "[Links]\nA=1\nA=3\n"},
        // A value carried from another file keeps its escapes; a line break
        // would make a key of its own, and is not taken.
        EditCase{"CarriesAValueAsWritten", "[Else]\nX=\\sa\\tb;c\\;d;\n",
                 [](SettingsFile& s) {
                     // value gives the text as stored, escapes included, and the * relies on X
                     // being present in the before text.
                     s.set_value("Links", "Copy", *s.value("Else", "X"));
                     s.set_value("Links", "Broken", "a\nInjected=1");
                 },
                 "[Else]\nX=\\sa\\tb;c\\;d;\n\n[Links]\nCopy=\\sa\\tb;c\\;d;\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DamagedCase {
    const char* name;
    void (*make)(const std::string& path);
};

class DamagedSettings : public SettingsFolder, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedSettings, ReadAsNothingAndAreNeverWrittenOver) {
    const auto file = path("app.ini");
    GetParam().make(file);
    // Read through the same helper as the final check, so the comparison shows that the failed
    // write left the path untouched.
    const auto before = contents(file);
    SettingsFile settings(file);
    EXPECT_EQ(settings.read(), SettingsFile::State::Damaged);
    EXPECT_FALSE(settings.problem().empty());
    EXPECT_TRUE(settings.list("Links", "KeepInApp").empty());
    settings.set_list("Links", "KeepInApp", {"example.com"});
    std::string error;
    EXPECT_FALSE(settings.write(error));
    EXPECT_NE(error.find(file), std::string::npos) << error;
    EXPECT_EQ(contents(file), before);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DamagedSettings,
    testing::Values(DamagedCase{"NotAKeyFile",
                                [](const std::string& p) {
                                    // A key comes ahead of any group header, followed by a header
                                    // that is missing its closing bracket.
                                    replace_private_file(p, "KeepInApp=example.com\n[Links\n");
                                }},
                    DamagedCase{"AFolder", [](const std::string& p) { g_mkdir(p.c_str(), 0700); }},
                    DamagedCase{"AFifo", [](const std::string& p) { mkfifo(p.c_str(), 0600); }},
                    DamagedCase{"FarTooLarge",
                                [](const std::string& p) {
                                    // 2 << 20 is 2,097,152 bytes of comment, twice the cap used by
                                    // contents. The text is otherwise a well-formed key file, so
                                    // its size alone makes it damaged.
                                    replace_private_file(
                                        p, "[Links]\n# " + std::string(2 << 20, 'x') + "\n");
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantor
