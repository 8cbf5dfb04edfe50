// Guards the web-app file: what export writes reads back as the same web app
// (escaped names, the icon's bytes, settings values byte for byte), and a
// file of another version, without a field, or not a key file at all is
// refused with the field named.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "web_app_file.h"

namespace vantor {
namespace {

using namespace std::string_literals;

TEST(WebAppFileText, ReadsBackAsTheWebAppItWasWrittenFrom) {
    WebAppFile file;
    file.name = " Team [Chat]\\ caf\u00e9 ";
    file.address = "https://chat.example.org/a?b=c#d";
    file.icon_png = "\x89PNG\r\n\x1a\n\0\1\2\xff"s;
    file.settings = {
        {"Links", {{"KeepInApp", "login.example.org;sso.example.net;"}}},
        {"Identity", {{"UserAgent", "\\sa\\nb"}, {"Name[de]", "Post"}}},
    };
    const auto text = web_app_file_text(file);
    const auto read = read_web_app_file(text);
    ASSERT_TRUE(read.file) << read.problem << "\n" << text;
    EXPECT_EQ(read.file->name, file.name);
    EXPECT_EQ(read.file->address, file.address);
    EXPECT_EQ(read.file->icon_png, file.icon_png);
    ASSERT_EQ(read.file->settings.size(), 2u);
    EXPECT_EQ(read.file->settings[0].name, "Links");
    EXPECT_EQ(read.file->settings[0].values, file.settings[0].values);
    EXPECT_EQ(read.file->settings[1].values, file.settings[1].values);
    EXPECT_EQ(text.rfind("[Web App]\nVersion=1\n", 0), 0u) << text;
}

// A group split in two, or a key written twice, reads as the key file does:
// one group, one value per key (the last), so the file writes back the same.
TEST(WebAppFileText, CarriesAKeyWrittenTwiceOnceWithItsLastValue) {
    const auto read = read_web_app_file(
        "[Web App]\nVersion=1\nName=Mail\nAddress=a.example\n"
        "[Links]\nKeepInApp=old.example;\nProxy=none\n[Links]\nKeepInApp=new.example;\n");
    ASSERT_TRUE(read.file) << read.problem;
    ASSERT_EQ(read.file->settings.size(), 1u);
    const std::vector<std::pair<std::string, std::string>> values = {{"KeepInApp", "new.example;"},
                                                                     {"Proxy", "none"}};
    EXPECT_EQ(read.file->settings[0].values, values);
    const auto again = read_web_app_file(web_app_file_text(*read.file));
    ASSERT_TRUE(again.file);
    EXPECT_EQ(again.file->settings[0].values, values);
}

struct BrokenCase {
    const char* name;
    std::string text;
    std::string problem;  // a piece of the message
    friend void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }
};

class BrokenWebAppFile : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenWebAppFile, IsRefusedNamingTheField) {
    const auto read = read_web_app_file(GetParam().text);
    EXPECT_FALSE(read.file);
    EXPECT_NE(read.problem.find(GetParam().problem), std::string::npos) << read.problem;
}

const std::string kHead = "[Web App]\nVersion=1\nName=Mail\nAddress=https://mail.example.org/\n";

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenWebAppFile,
    testing::Values(
        BrokenCase{"Empty", "", "no [Web App] group"},
        BrokenCase{"NotAKeyFile", "\x89PNG\r\n\x1a\n"s, "is no web-app file"},
        BrokenCase{"AnotherGroupOnly", "[Desktop Entry]\nName=x\n", "no [Web App] group"},
        BrokenCase{"NoVersion", "[Web App]\nName=Mail\nAddress=a.example\n", "Version is missing"},
        BrokenCase{"NewerVersion", "[Web App]\nVersion=2\nName=Mail\nAddress=a.example\n",
                   "Version 2 is not one this program reads"},
        BrokenCase{"VersionNoNumber", "[Web App]\nVersion=one\nName=M\nAddress=a.example\n",
                   "Version one"},
        BrokenCase{"NoName", "[Web App]\nVersion=1\nAddress=a.example\n", "Name is missing"},
        BrokenCase{"NoAddress", "[Web App]\nVersion=1\nName=Mail\n", "Address is missing"},
        BrokenCase{"IconNotBase64", kHead + "Icon=not base64!\n", "Icon is not base64"},
        BrokenCase{"IconEmpty", kHead + "Icon=\n", "Icon is not base64"}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantor
