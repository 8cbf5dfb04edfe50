#include "text.h"

#include <glib.h>

#include <memory>

namespace vantor {

namespace {

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

struct GFreeDeleter {
    void operator()(gchar* p) const { g_free(p); }
};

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

std::string lower(std::string_view text) {
    // An empty view may hold no data pointer at all, which g_utf8_strdown refuses.
    if (text.empty()) return {};
    if (valid_utf8(text)) {
        // g_utf8_strdown stops at a NUL byte, so lower each NUL-free run.
        std::string out;
        out.reserve(text.size());
        std::size_t start = 0;
        while (start <= text.size()) {
            auto end = text.find('\0', start);
            if (end == std::string_view::npos) end = text.size();
            const auto run = text.substr(start, end - start);
            std::unique_ptr<gchar, GFreeDeleter> down(
                g_utf8_strdown(run.data(), static_cast<gssize>(run.size())));
            out += down.get();
            if (end == text.size()) break;
            out += '\0';
            start = end + 1;
        }
        return out;
    }
    std::string out(text);
    for (auto& c : out)
        c = ascii_lower(c);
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

}  // namespace vantor
