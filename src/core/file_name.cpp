#include "file_name.h"

#include <glib.h>

#include <array>

#include "text.h"

namespace vantor {

namespace {

constexpr std::size_t kMaxPartialBytes = 200;
constexpr std::size_t kMaxExtensionBytes = 12;  // with its dot: ".markdown", ".tar.gz"
constexpr unsigned kMaxNumber = 1'000'000;

// The longest prefix of text of at most max bytes that ends between two
// characters (text is valid UTF-8).
std::string_view cut(std::string_view text, std::size_t max) {
    if (text.size() <= max) return text;
    std::size_t end = max;
    // A byte 10xxxxxx continues a character: step back to where one begins.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// Where the extension of a name begins: ".pdf" of "report.pdf", ".tar.gz" of
// "site.tar.gz"; the name's size when it has none. A dot that starts the name
// or one followed by a long or blank-holding tail does not start one.
std::size_t extension_start(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return name.size();
    const auto extension = name.substr(dot);
    if (extension.size() > kMaxExtensionBytes || extension.size() == 1 ||
        extension.find(' ') != std::string_view::npos)
        return name.size();
    const auto before = name.substr(0, dot);
    if (before.size() > 4 && before.ends_with(".tar")) return dot - 4;
    return dot;
}

bool is_unsafe_character(gunichar c) {
    // C0 and C1 controls with DEL, and the marks that reorder how a name
    // reads ("gpj.exe" shown as "exe.jpg").
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F;
}

// The text with each byte that is not UTF-8 and each unsafe character as "_".
std::string safe_characters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const char* at = text.data();
    const char* end = text.data() + text.size();
    while (at < end) {
        const gunichar c = g_utf8_get_char_validated(at, end - at);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
            out += '_';
            ++at;
            continue;
        }
        const char* next = g_utf8_next_char(at);
        if (is_unsafe_character(c) || c == 0) {
            out += '_';
        } else {
            out.append(at, next);
        }
        at = next;
    }
    return out;
}

// name cut to max bytes, keeping its extension whole when there is room for it.
std::string fit(std::string_view name, std::size_t max) {
    if (name.size() <= max) return std::string(name);
    const auto split = extension_start(name);
    const auto extension = name.substr(split);
    if (extension.size() >= max / 2) return std::string(cut(name, max));
    return std::string(cut(name.substr(0, split), max - extension.size())) + std::string(extension);
}

}  // namespace

std::string safe_file_name(std::string_view suggested) {
    // NUL is a character of its own here, and the last non-empty path
    // component is the name.
    std::string_view name = suggested;
    while (!name.empty() && (name.back() == '/' || name.back() == '\\'))
        name.remove_suffix(1);
    if (const auto slash = name.find_last_of("/\\"); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);

    std::string safe = safe_characters(name);
    const auto first = safe.find_first_not_of(". ");
    safe.erase(0, first == std::string::npos ? safe.size() : first);
    safe = fit(safe, kMaxFileNameBytes);
    // Trailing blanks go after the cut, which may have made new ones.
    const auto last = safe.find_last_not_of(' ');
    safe.erase(last == std::string::npos ? 0 : last + 1);
    return safe.empty() ? std::string(kFallbackFileName) : safe;
}

std::string numbered_file_name(std::string_view name, unsigned number) {
    if (number == 0) return std::string(name);
    const auto split = extension_start(name);
    const auto extension = name.substr(split);
    const std::string mark = " (" + std::to_string(number) + ")";
    const std::size_t room = kMaxFileNameBytes - mark.size();
    if (extension.size() + mark.size() >= kMaxFileNameBytes)
        return std::string(cut(name, room)) + mark;
    const auto stem = cut(name.substr(0, split), room - extension.size());
    return std::string(stem) + mark + std::string(extension);
}

std::string next_free_name(std::string_view name,
                           const std::function<bool(const std::string&)>& taken) {
    for (unsigned number = 0; number <= kMaxNumber; ++number) {
        auto candidate = numbered_file_name(name, number);
        if (!taken(candidate)) return candidate;
    }
    return {};
}

namespace {
constexpr std::string_view kPartialSuffix = ".part";
}

std::string partial_file_name(std::string_view name) {
    return concat({".", fit(name, kMaxPartialBytes - 1 - kPartialSuffix.size()), kPartialSuffix});
}

bool is_partial_file_name(std::string_view name) {
    if (name.size() <= 1 + kPartialSuffix.size() || name.size() > kMaxPartialBytes ||
        name.front() != '.' || !name.ends_with(kPartialSuffix))
        return false;
    // The name inside is one safe_file_name() gives.
    const auto inner = name.substr(1, name.size() - 1 - kPartialSuffix.size());
    return inner.find('/') == std::string_view::npos && inner.front() != '.';
}

}  // namespace vantor
