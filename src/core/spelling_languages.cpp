#include "spelling_languages.h"

#include <algorithm>

namespace vantor {

namespace {

bool is_lower_letter(char c) {
    return c >= 'a' && c <= 'z';
}

bool is_upper_letter_or_digit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// "ll", "lll", then optionally "_" and a region of two or three capitals or
// digits ("en_GB", "es_419"): what a dictionary can be named after.
bool is_language_tag(std::string_view name) {
    const auto underscore = name.find('_');
    const auto language = name.substr(0, underscore);
    if (language.size() < 2 || language.size() > 3 ||
        !std::all_of(language.begin(), language.end(), is_lower_letter))
        return false;
    if (underscore == std::string_view::npos) return true;
    const auto region = name.substr(underscore + 1);
    return region.size() >= 2 && region.size() <= 3 &&
           std::all_of(region.begin(), region.end(), is_upper_letter_or_digit);
}

}  // namespace

std::vector<std::string> spelling_languages(const std::vector<std::string>& language_names) {
    std::vector<std::string> languages;
    for (std::string_view name : language_names) {
        name = name.substr(0, name.find_first_of(".@"));
        if (!is_language_tag(name)) continue;
        if (std::find(languages.begin(), languages.end(), name) == languages.end())
            languages.emplace_back(name);
    }
    return languages;
}

}  // namespace vantor
