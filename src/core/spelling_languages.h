// The languages to check spelling in: the user's languages as the locale
// settings name them, in the form spelling dictionaries are named.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// From the user's language names, most preferred first, as GLib gives them
// (LANGUAGE, then LC_ALL, LC_MESSAGES and LANG, each with its variants:
// "de_CH.UTF-8@euro", "de_CH", "de"), the dictionary names to ask for:
// "de_CH", "de". The encoding and the modifier are dropped, each name comes
// once in its first place, and the locales that name no language ("C",
// "POSIX") and anything that is no language tag are left out.
std::vector<std::string> spelling_languages(const std::vector<std::string>& language_names);

}  // namespace vantor
