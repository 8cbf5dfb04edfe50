// Small text helpers shared by the settings rules: trimming, letter case and
// ASCII-only searches. All of them work on UTF-8 text held in std::string.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// Removes leading and trailing spaces. Tabs are kept on purpose: a record whose
// value is empty begins with a tab, and it must still be found as that record.
std::string_view trim(std::string_view text);

// Lower-cases the whole text, the same under every locale. Valid UTF-8 is
// lower-cased letter by letter in full Unicode, by its default mapping and not
// a language's (a capital I gives "i" and a capital I with dot "i" with a
// combining dot above, under a Turkish locale too); bytes that are not valid
// UTF-8 pass through, ASCII letters among them still lower-cased.
std::string lower(std::string_view text);

// Position of the first occurrence of an ASCII needle in text, ignoring the
// letter case of ASCII letters; npos when absent.
std::size_t find_ascii_nocase(std::string_view text, std::string_view needle);

// Escapes the characters that HTML gives a meaning: & < > " '.
std::string html_escape(std::string_view text);

// The pieces one after the other. (Text put in front of a std::string makes
// GCC 12 at -O3 warn of overlapping copies that cannot happen; appending
// does not.)
std::string concat(std::initializer_list<std::string_view> pieces);

// Splits at every occurrence of sep; n separators give n + 1 pieces.
std::vector<std::string_view> split(std::string_view text, char sep);

}  // namespace vantor
