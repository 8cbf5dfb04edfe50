// Guards letter case against the user's locale. Everything the program
// lower-cases (the preferences file name, the web data folder name, the keys
// of the records, the window record's tag, the host of a stored address) must
// come out under a Turkish locale, whose rules turn a capital I into a dotless
// ı, exactly as under the C locale: otherwise one launch name would find other
// files, or none of its records, depending on the locale it starts under.
#include <gtest/gtest.h>

#include <glib.h>

#include <clocale>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "address.h"
#include "glib_ptr.h"
#include "launch_name.h"
#include "launch_settings.h"
#include "preference_lines.h"
#include "text.h"

namespace vantor {
namespace {

constexpr const char* kTurkishLocale = "tr_TR.UTF-8";

// A stored password record, as a file holds it after a password was set.
const std::string kRecord =
    "pbkdf2-sha256$100000$00112233445566778899aabbccddeeff$"
    "2eb808a3bb3f8a016b18ee343ee9703cf8fca31deba40b23f92e9a0554892854";

// Runs a test under the Turkish locale and puts the previous locale back. A
// machine without that locale fails the test rather than pass it unchecked.
class UnderTurkishLocale : public testing::Test {
  protected:
    void SetUp() override {
        previous_ = std::setlocale(LC_ALL, nullptr);
        ASSERT_NE(std::setlocale(LC_ALL, kTurkishLocale), nullptr)
            << "The locale " << kTurkishLocale
            << " is not installed; the Debian package locales-all provides it "
               "(scripts/deps.sh build installs it).";
    }
    void TearDown() override { std::setlocale(LC_ALL, previous_.c_str()); }

  private:
    std::string previous_;
};

// The settings read for INTRANET from a file with the given line. Its records
// are written for intranet: under the Turkish rules only one of the two names
// would lose the dot of its i.
LaunchSettings read_for_intranet(const std::string& line) {
    return LaunchSettings::read("# Vantor prefs\n" + line + "\n", "INTRANET");
}

struct LocaleCase {
    const char* name;
    std::function<std::string()> actual;
    std::string expected;
    friend void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }
};

class LetterCase : public UnderTurkishLocale, public testing::WithParamInterface<LocaleCase> {};

TEST_P(LetterCase, IsTheSameAsUnderTheCLocale) {
    EXPECT_EQ(GetParam().actual(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    TurkishLocale, LetterCase,
    testing::Values(
        LocaleCase{"PreferencesFileName", [] { return preferences_file_name("INTRANET"); },
                   "vntr_intranet.ini"},
        LocaleCase{"PreferencesFileNameSharedAcrossCase",
                   [] { return preferences_file_name("Intranet"); }, "vntr_intranet.ini"},
        LocaleCase{"WebDataFolderName", [] { return web_data_folder_name("INTRANET"); },
                   "intranet"},
        LocaleCase{
            "AddressRecordKey",
            [] {
                return read_for_intranet(address_line("portal.example.com", "intranet")).address;
            },
            "portal.example.com"},
        LocaleCase{
            "PasswordRecordKey",
            [] { return read_for_intranet(password_line(kRecord, "intranet")).password_record; },
            kRecord},
        // Not found, the record would stay as it is and a second one would be added.
        LocaleCase{"WindowTag",
                   [] {
                       auto settings = read_for_intranet("WIN:10:50:800:600");
                       return settings.write("INTRANET");
                   },
                   "# Vantor prefs\nwin:10:50:800:600\n"},
        LocaleCase{"HostOfAddress",
                   [] { return lower_scheme_and_host("HTTPS://INTRANET.Example.com/Path"); },
                   "https://intranet.example.com/Path"},
        // Unicode's default full mapping, which the C locale gives: a small i
        // followed by a combining dot above, not the Turkish small i.
        LocaleCase{"CapitalIWithDot", [] { return preferences_file_name("\u0130ZM\u0130R"); },
                   "vntr_i\u0307zmi\u0307r.ini"},
        // Text that is not valid UTF-8 keeps its bytes; its ASCII letters are
        // lower-cased all the same.
        LocaleCase{"InvalidUtf8", [] { return lower("\u0130NTRANET\xff"); }, "\u0130ntranet\xff"}),
    [](const auto& info) { return std::string(info.param.name); });

std::string strdown(const std::string& text) {
    const GText down(g_utf8_strdown(text.c_str(), -1));
    return down.get();
}

// Every character on its own, and the texts where a character's lower case
// depends on what follows it, against GLib's lower-casing under the C locale.
TEST_F(UnderTurkishLocale, EveryCharacterLowerCasesAsUnderTheCLocale) {
    std::vector<std::string> texts = {
        "\u039F\u0394\u039F\u03A3",     // ΟΔΟΣ: a final sigma
        "\u03A3\u0391\u03A3 \u03A3.",   // ΣΑΣ Σ.: sigma before a letter and before none
        "\u0391\u03A3\u0301",           // ΑΣ with a combining accent after it
        "I\u0307 \u0130\u0301 \uFF29",  // capital I with a combining dot, fullwidth I
        "\u01C5\u1E9E\u2126\u212A\u2160\u24B6",  // titlecase Dž, ẞ, Ohm, Kelvin, numeral, circled A
    };
    for (gunichar c = 1; c < 0x110000; ++c) {
        if (!g_unichar_validate(c)) continue;
        char utf8[6];
        texts.emplace_back(utf8, static_cast<std::size_t>(g_unichar_to_utf8(c, utf8)));
    }

    std::vector<std::string> expected;
    const std::string turkish = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    for (const auto& text : texts)
        expected.push_back(strdown(text));
    ASSERT_NE(std::setlocale(LC_ALL, turkish.c_str()), nullptr);

    int mismatches = 0;
    for (std::size_t i = 0; i < texts.size() && mismatches < 10; ++i) {
        if (lower(texts[i]) == expected[i]) continue;
        ++mismatches;
        ADD_FAILURE() << "lower(\"" << texts[i] << "\") is \"" << lower(texts[i])
                      << "\"; the C locale gives \"" << expected[i] << "\"";
    }
}

}  // namespace
}  // namespace vantor
