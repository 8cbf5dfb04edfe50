#include "text.h"

#include <glib.h>

namespace vantor {

namespace {

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The characters whose lower case is not GLib's simple mapping.
constexpr gunichar kCapitalIWithDot = 0x0130;
constexpr gunichar kCapitalSigma = 0x03A3;
constexpr gunichar kSmallSigma = 0x03C3;
constexpr gunichar kSmallFinalSigma = 0x03C2;

bool is_letter(gunichar c) {
    switch (g_unichar_type(c)) {
        case G_UNICODE_UPPERCASE_LETTER:
        case G_UNICODE_LOWERCASE_LETTER:
        case G_UNICODE_TITLECASE_LETTER:
        case G_UNICODE_MODIFIER_LETTER:
        case G_UNICODE_OTHER_LETTER:
            return true;
        default:
            return false;
    }
}

// Valid UTF-8 with NUL bytes allowed: g_utf8_validate_len rejects every NUL,
// so each NUL-free run is validated on its own.
bool valid_utf8(std::string_view text) {
    for (const auto run : split(text, '\0')) {
        if (!g_utf8_validate_len(run.data(), static_cast<gsize>(run.size()), nullptr)) return false;
    }
    return true;
}

}  // namespace

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// g_utf8_strdown is not used: it follows the user's locale, and under a
// Turkish or Azeri one turns "I" into a dotless "ı" (and under a Lithuanian
// one adds dots to some letters), so one launch name would get other file
// names and keys. This is what g_utf8_strdown gives under the
// other locales, which names written so far were made with:
// g_unichar_tolower's simple mapping, which depends on no locale, plus the two
// mappings that differ from it. The capital I with dot becomes "i" and a
// combining dot above (Unicode's full mapping), and a capital sigma becomes a
// final sigma unless a letter follows it (GLib's test for the end of a word).
std::string lower(std::string_view text) {
    if (text.empty()) return {};
    if (!valid_utf8(text)) {
        std::string out(text);
        for (auto& c : out)
            c = ascii_lower(c);
        return out;
    }
    std::string out;
    out.reserve(text.size());
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        // A NUL byte reads as the character 0, which maps to itself.
        const gunichar c = g_utf8_get_char(p);
        p = g_utf8_next_char(p);
        if (c == kCapitalIWithDot) {
            out += "i\u0307";
            continue;
        }
        gunichar down = g_unichar_tolower(c);
        if (c == kCapitalSigma) {
            down = p < end && is_letter(g_utf8_get_char(p)) ? kSmallSigma : kSmallFinalSigma;
        }
        char utf8[6];
        out.append(utf8, static_cast<std::size_t>(g_unichar_to_utf8(down, utf8)));
    }
    return out;
}

std::size_t find_ascii_nocase(std::string_view text, std::string_view needle) {
    if (needle.size() > text.size()) return std::string_view::npos;
    for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && ascii_lower(text[i + k]) == ascii_lower(needle[k]))
            ++k;
        if (k == needle.size()) return i;
    }
    return std::string_view::npos;
}

std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(sep, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::string concat(std::initializer_list<std::string_view> pieces) {
    std::size_t size = 0;
    for (const auto piece : pieces)
        size += piece.size();
    std::string text;
    text.reserve(size);
    for (const auto piece : pieces)
        text.append(piece);
    return text;
}

}  // namespace vantor
