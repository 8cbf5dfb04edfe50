/*
 * Scans a page's HTML once, tag by tag, for its first title and its icon links, and proposes a web
 * app's name from a title. summarize_page jumps from '<' to '<' and skips comments. It treats the
 * text inside script, style and title as plain text, and reads every other tag's lower-cased name
 * and attributes with read_tag. It stops wherever the text or a tag is cut off. Icon links are
 * resolved against the page's address or an earlier <base href>, ranked by the side they declare,
 * and have their duplicates dropped, with the site's /favicon.ico added last.
 */
#include "page_summary.h"

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <optional>

#include "glib_ptr.h"
#include "text.h"
#include "web_app.h"

namespace vantor {

namespace {

// Counts characters (UTF-8 code points), not bytes.
constexpr std::size_t kLongestProposedName = 60;

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string ascii_lower(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](char c) { return ascii_lower(c); });
    return lowered;
}

// One character reference (after its "&"), decoded: the named ones a title
// uses and the numeric ones. nullopt leaves the text as it stands.
std::optional<std::string> decode_reference(std::string_view name) {
    if (name == "amp") return "&";
    if (name == "lt") return "<";
    if (name == "gt") return ">";
    if (name == "quot") return "\"";
    if (name == "apos") return "'";
    if (name == "nbsp") return " ";
    // Anything else must be numeric: "#233" and "#xE9" both give "é".
    if (name.size() < 2 || name.front() != '#') return std::nullopt;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const auto digits = name.substr(hex ? 2 : 1);
    unsigned code = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    // The digits must fill the whole name, and NUL, values too large for unsigned, and values
    // g_unichar_validate refuses stay as written.
    if (error != std::errc() || end != digits.data() + digits.size() || code == 0 ||
        !g_unichar_validate(code))
        return std::nullopt;
    // g_unichar_to_utf8 writes at most six bytes and no terminator, so the length it returns
    // bounds the string.
    char utf8[6];
    return std::string(utf8, static_cast<std::size_t>(g_unichar_to_utf8(code, utf8)));
}

std::string decode_references(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            const auto end = text.find(';', i);
            // A ';' more than ten characters away closes no reference, and a name decode_reference
            // does not know is copied as it stands: "AT&T; Inc" keeps its text.
            if (end != std::string_view::npos && end - i <= 10) {
                if (const auto decoded = decode_reference(text.substr(i + 1, end - i - 1))) {
                    out += *decoded;
                    i = end;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

// Valid UTF-8 with every run of blanks (and control characters) made one
// space, trimmed.
std::string collapse_blanks(std::string_view text) {
    // Invalid sequences are replaced first, so the loop below walks valid UTF-8, and the bytes of
    // multibyte characters (all at or above 0x80) pass through untouched.
    const GText valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    std::string out;
    bool blank = false;
    for (const char* c = valid.get(); *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (is_blank(*c) || byte < 0x20 || byte == 0x7f) {
            // blank is only set once something has been written, so leading blanks vanish, and a
            // trailing run never gets its space because no character follows it.
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += *c;
    }
    return out;
}

struct Tag {
    std::string name;                                             // lower case
    std::vector<std::pair<std::string, std::string>> attributes;  // names in lower case
    std::size_t end;  // just after the ">"; npos when the text ends first

    std::optional<std::string> attribute(std::string_view wanted) const {
        for (const auto& [name, value] : attributes)
            if (name == wanted) return value;
        return std::nullopt;
    }
};

// Reads the tag that begins at html[at] == '<'.
Tag read_tag(std::string_view html, std::size_t at) {
    Tag tag;
    std::size_t i = at + 1;
    // The name ends at a blank, '>' or '/', so "<br/>" reads as "br".
    while (i < html.size() && !is_blank(html[i]) && html[i] != '>' && html[i] != '/')
        tag.name += ascii_lower(html[i++]);
    while (i < html.size()) {
        // A '/' between attributes is skipped like a blank, so a self-closing "/>" still ends the
        // tag.
        while (i < html.size() && (is_blank(html[i]) || html[i] == '/'))
            ++i;
        if (i >= html.size()) break;
        if (html[i] == '>') {
            tag.end = i + 1;
            return tag;
        }
        std::string name;
        while (i < html.size() && !is_blank(html[i]) && html[i] != '=' && html[i] != '>' &&
               html[i] != '/')
            name += ascii_lower(html[i++]);
        while (i < html.size() && is_blank(html[i]))
            ++i;
        std::string value;
        if (i < html.size() && html[i] == '=') {
            ++i;
            while (i < html.size() && is_blank(html[i]))
                ++i;
            if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
                const char quote = html[i++];
                const auto close = html.find(quote, i);
                // An unclosed quote ends the reading, and the tag comes back with end npos, which
                // summarize_page takes as the end of the text.
                if (close == std::string_view::npos) break;
                value = html.substr(i, close - i);
                i = close + 1;
            } else {
                // An unquoted value runs to a blank or '>'. A '/' stays in it, so href=/a/b keeps
                // its path.
                while (i < html.size() && !is_blank(html[i]) && html[i] != '>')
                    value += html[i++];
            }
        }
        // An attribute without a name is dropped. Values are decoded, so href="a?x=1&amp;y=2"
        // gives "a?x=1&y=2".
        if (!name.empty()) tag.attributes.emplace_back(name, decode_references(value));
    }
    tag.end = std::string_view::npos;
    return tag;
}

// The largest side an icon link declares ("16x16 32x32", "any" for a
// drawing); its kind of link decides when it declares none.
int declared_side(const Tag& link, bool touch_icon) {
    const auto sizes = ascii_lower(link.attribute("sizes").value_or(""));
    int largest = 0;
    for (const auto size : split(sizes, ' ')) {
        // "any" counts as 512, so a drawing ranks above every bitmap up to that side.
        if (size == "any") largest = std::max(largest, 512);
        const auto x = size.find('x');
        int side = 0;
        // Only the digits before 'x' count: "16x16 32x32" gives 32, and a token such as "x16"
        // fails from_chars and is ignored.
        if (x != std::string_view::npos &&
            std::from_chars(size.data(), size.data() + x, side).ec == std::errc())
            largest = std::max(largest, side);
    }
    // A touch icon without usable sizes is ranked at 180, while a plain icon without sizes stays
    // at 0 and sorts last.
    if (largest == 0 && touch_icon) largest = 180;  // what such icons are made at
    return largest;
}

// The link's kind of icon: its rel holds "icon" (alone or after "shortcut")
// or "apple-touch-icon".
bool names_icon(const Tag& link, bool& touch_icon) {
    const auto rel = ascii_lower(link.attribute("rel").value_or(""));
    touch_icon = false;
    bool icon = false;
    // Each space-separated token is trimmed and compared whole, so "shortcut icon" matches through
    // its "icon" token.
    for (auto token : split(rel, ' ')) {
        token = trim(token);
        if (token == "icon") icon = true;
        if (token == "apple-touch-icon" || token == "apple-touch-icon-precomposed")
            touch_icon = true;
    }
    return icon || touch_icon;
}

// An empty reference, one that does not resolve against base, and any scheme other than http and
// https (data:, javascript:, ...) give nullopt.
std::optional<std::string> web_address(std::string_view reference, std::string_view base) {
    const auto wanted = trim(reference);
    if (wanted.empty()) return std::nullopt;
    const GText resolved(g_uri_resolve_relative(
        std::string(base).c_str(), std::string(wanted).c_str(), G_URI_FLAGS_NONE, nullptr));
    if (!resolved) return std::nullopt;
    const std::string uri = resolved.get();
    const GText scheme(g_uri_parse_scheme(uri.c_str()));
    if (!scheme) return std::nullopt;
    const std::string lowered = ascii_lower(scheme.get());
    if (lowered != "http" && lowered != "https") return std::nullopt;
    return uri;
}

}  // namespace

PageSummary summarize_page(std::string_view html, std::string_view page_uri) {
    PageSummary summary;
    std::string base(page_uri);
    struct Icon {
        std::string uri;
        int side;
    };
    std::vector<Icon> icons;
    bool title_found = false;
    std::size_t at = 0;
    while ((at = html.find('<', at)) != std::string_view::npos) {
        if (html.substr(at, 4) == "<!--") {
            const auto end = html.find("-->", at + 4);
            // An unclosed comment ends the scan, since all that follows is inside it.
            if (end == std::string_view::npos) break;
            at = end + 3;
            continue;
        }
        const auto tag = read_tag(html, at);
        // A tag cut off by the end of the fetched text ends the scan instead of being read half.
        if (tag.end == std::string_view::npos) break;
        at = tag.end;
        // Their text is no markup: a "<title>" inside a script is none.
        if (tag.name == "script" || tag.name == "style" || tag.name == "title") {
            // The closing tag is searched for case-insensitively. at then moves to its "</", so
            // the next pass reads that closing tag as an ordinary tag.
            const auto close = find_ascii_nocase(html.substr(at), "</" + tag.name);
            const auto text =
                html.substr(at, close == std::string_view::npos ? html.size() - at : close);
            // Only the first title counts, but later script, style and title text is still skipped
            // as text.
            if (tag.name == "title" && !title_found) {
                summary.title = collapse_blanks(decode_references(text));
                title_found = true;
            }
            if (close == std::string_view::npos) break;
            at += close;
            continue;
        }
        // <base> counts only before the first icon link, so the icons already found keep the base
        // they were resolved against. The base's own href resolves against the page and must be
        // http or https, and a later <base> before any icon replaces an earlier one.
        if (tag.name == "base" && icons.empty()) {
            if (const auto href = tag.attribute("href")) {
                if (const auto uri = web_address(*href, page_uri)) base = *uri;
            }
        }
        bool touch_icon = false;
        if (tag.name == "link" && names_icon(tag, touch_icon)) {
            if (const auto uri = web_address(tag.attribute("href").value_or(""), base))
                icons.push_back({*uri, declared_side(tag, touch_icon)});
        }
    }
    // stable_sort keeps the page's order among equal sides. The loop after it drops duplicates and
    // keeps the first, largest-ranked occurrence.
    std::stable_sort(icons.begin(), icons.end(),
                     [](const Icon& a, const Icon& b) { return a.side > b.side; });
    for (const auto& icon : icons) {
        if (std::find(summary.icons.begin(), summary.icons.end(), icon.uri) == summary.icons.end())
            summary.icons.push_back(icon.uri);
    }
    // Resolved against page_uri and not the base, so it is the root of the page's own host. It is
    // added last unless the page already named it.
    if (const auto favicon = web_address("/favicon.ico", page_uri)) {
        if (std::find(summary.icons.begin(), summary.icons.end(), *favicon) == summary.icons.end())
            summary.icons.push_back(*favicon);
    }
    return summary;
}

std::string proposed_name(std::string_view title, std::string_view address,
                          std::string_view link_folder) {
    std::string name;
    // collapse_blanks has already removed control characters. Here '%' is dropped and '/' becomes
    // '-': "News / Today" gives "News - Today".
    for (const char c : collapse_blanks(title)) {
        if (c == '%') continue;
        name += c == '/' ? '-' : c;
    }
    // Cut at a character's start, never inside one.
    if (g_utf8_strlen(name.c_str(), -1) > static_cast<glong>(kLongestProposedName)) {
        const char* cut = g_utf8_offset_to_pointer(name.c_str(), kLongestProposedName);
        name.resize(static_cast<std::size_t>(cut - name.c_str()));
    }
    std::string_view kept = name;
    // Leading dots and spaces go, so "..Docs" gives "Docs". trim also drops a space the cut may
    // have left at the end.
    while (!kept.empty() && (kept.front() == '.' || kept.front() == ' '))
        kept.remove_prefix(1);
    name = std::string(trim(kept));
    if (!name.empty() && !web_app_name_problem(name, link_folder)) return name;

    const GUriPtr uri(g_uri_parse(std::string(address).c_str(), G_URI_FLAGS_NONE, nullptr));
    std::string host = uri && g_uri_get_host(uri.get()) ? g_uri_get_host(uri.get()) : "";
    if (host.starts_with("www.")) host.erase(0, 4);
    if (!host.empty() && !web_app_name_problem(host, link_folder)) return host;
    return "Web App";
}

}  // namespace vantor
