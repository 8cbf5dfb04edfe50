// Guards which dictionaries spell checking asks for from the user's language
// settings: the encoding and modifier dropped, the order of preference kept,
// no name twice, and the locales that name no language left out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spelling_languages.h"

namespace vantor {
namespace {

using Names = std::vector<std::string>;

TEST(SpellingLanguages, TakesTheUsersLanguagesInTheFormDictionariesAreNamed) {
    struct Case {
        const char* name;
        Names language_names;
        Names languages;
    };
    const Case cases[] = {
        {"as GLib gives LANG=en_US.UTF-8",
         {"en_US.UTF-8", "en_US", "en.UTF-8", "en", "C"},
         {"en_US", "en"}},
        {"LANGUAGE with two languages",
         {"de_CH", "de", "fr_FR.UTF-8", "fr_FR", "fr.UTF-8", "fr", "C"},
         {"de_CH", "de", "fr_FR", "fr"}},
        {"modifier dropped",
         {"ca_ES@valencia", "ca@valencia", "ca_ES", "ca", "C"},
         {"ca_ES", "ca"}},
        {"encoding and modifier", {"de_DE.ISO-8859-15@euro", "de_DE", "de"}, {"de_DE", "de"}},
        {"numeric region", {"es_419.UTF-8", "es_419", "es"}, {"es_419", "es"}},
        {"three-letter language", {"ast_ES.UTF-8", "ast"}, {"ast_ES", "ast"}},
        {"C locale only", {"C.UTF-8", "C"}, {}},
        {"POSIX locale", {"POSIX", "C"}, {}},
        {"nothing", {}, {}},
        {"not language tags",
         {"", ".", "@", "e", "english", "EN_us", "en_", "en_usa", "en-US", "../en", "en_US/x"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(spelling_languages(c.language_names), c.languages);
    }
}

}  // namespace
}  // namespace vantor
