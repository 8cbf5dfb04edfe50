#include "version_text.h"

#include <glib.h>

#include "text.h"

namespace vantor {

namespace {

constexpr std::string_view kMarker = "ite('v";
constexpr std::size_t kVersionLength = 3;                  // characters
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string remote_version_text(std::string_view body) {
    const auto at = find_ascii_nocase(body, kMarker);
    if (at == std::string_view::npos) return {};
    std::string text;
    std::size_t pos = at + kMarker.size();
    for (std::size_t taken = 0; taken < kVersionLength && pos < body.size(); ++taken) {
        const char* start = body.data() + pos;
        const auto left = static_cast<gssize>(body.size() - pos);
        // A NUL byte is a character of its own; g_utf8_get_char_validated
        // reports it as a broken sequence.
        if (*start == '\0') {
            text += '\0';
            ++pos;
            continue;
        }
        const gunichar c = g_utf8_get_char_validated(start, left);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
            text += kReplacement;
            ++pos;
            continue;
        }
        const auto length = static_cast<std::size_t>(g_utf8_next_char(start) - start);
        text.append(start, length);
        pos += length;
    }
    return text;
}

double version_number(std::string_view text) {
    std::size_t end = 0;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    std::size_t digits = 0;
    while (end < text.size() && is_digit(text[end])) {
        ++end;
        ++digits;
    }
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && is_digit(text[end])) {
            ++end;
            ++digits;
        }
    }
    if (digits == 0) return 0.0;
    // The span holds only a sign, digits and a point, so g_ascii_strtod reads
    // exactly it, whatever the locale's decimal separator; a number too large
    // for a double reads as infinity.
    const std::string number(text.substr(0, end));
    return g_ascii_strtod(number.c_str(), nullptr);
}

bool is_newer_version(std::string_view remote, std::string_view own) {
    return version_number(remote) > version_number(own);
}

std::string update_question(std::string_view remote) {
    std::string question = "A new version (v";
    question += remote;
    question += ") is available. Would like to go to the download page?";
    return question;
}

}  // namespace vantor
