/*
 * Derives what a web app needs from a launch name and the user's input: an application id and
 * desktop file name, checks that reject an unusable name or address with a message for the user,
 * the text of its desktop entry, and the removal of its records from preference lines.
 * application_id builds the id from kApplicationIdPrefix and one cleaned element per dot-separated
 * piece, shortening it with a hash when it grows past kLongestApplicationId. The name and address
 * checks return either a message or the accepted value. Exec values are quoted by
 * desktop_exec_value before desktop_string_value escapes them.
 */
#include "web_app.h"

#include <glib.h>

#include <cstdint>
#include <cstdio>

#include "address.h"
#include "launch_name.h"
#include "preference_lines.h"
#include "text.h"

namespace vantor {

namespace {

// Checked against the name itself and against the preferences file name and web data folder name
// made from it.
constexpr std::size_t kLongestFileName = 255;

bool is_ascii_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

// Bytes that continue a UTF-8 character: one character of the name becomes
// one "_", however many bytes it takes.
bool continues_character(unsigned char c) {
    return (c & 0xc0) == 0x80;
}

// Keeps ASCII letters, digits and "_"; every other character becomes one "_". A lead byte of 0xc0
// or above also swallows the continuation bytes after it, so "é-x" (C3 A9 2D 78) gives "__x". A
// continuation byte with no lead byte becomes its own "_".
std::string id_element(std::string_view piece) {
    std::string element;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        const char c = piece[i];
        if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '_') {
            element += c;
            continue;
        }
        element += '_';
        if (static_cast<unsigned char>(c) >= 0xc0) {
            while (i + 1 < piece.size() && continues_character(piece[i + 1]))
                ++i;
        }
    }
    // Each element starts with a letter or "_": "2go" gives "_2go", and an empty piece (as in
    // "a..b") gives "_".
    if (element.empty() || is_ascii_digit(element.front())) element = concat({"_", element});
    return element;
}

// FNV-1a: small, and the same on every machine and in every run, which the
// id needs, since the command and the program derive it apart.
std::uint32_t stable_hash(std::string_view text) {
    // The 32-bit FNV offset basis and prime.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

bool has_control_character(std::string_view text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) return true;
    }
    return false;
}

}  // namespace

// Each dot-separated piece of the launch name becomes one element, so "my-app.work" gives the
// prefix followed by "my_app.work".
std::string application_id(std::string_view launch) {
    std::string id(kApplicationIdPrefix);
    bool first = true;
    for (const auto piece : split(launch, '.')) {
        if (!first) id += '.';
        id += id_element(piece);
        first = false;
    }
    if (id.size() <= kLongestApplicationId) return id;

    char suffix[16];
    // "_" and eight hex digits always make nine characters, which fit the buffer with its NUL. The
    // hash is taken over the whole launch name, not over the part that is cut off.
    std::snprintf(suffix, sizeof suffix, "_%08x", static_cast<unsigned>(stable_hash(launch)));
    // Cuts so that the cut id plus the nine-character suffix is exactly kLongestApplicationId
    // long. Popping dots afterwards only makes it shorter.
    id.resize(kLongestApplicationId - std::string_view(suffix).size());
    // A cut right after a dot would leave an empty last element.
    while (id.back() == '.')
        id.pop_back();
    return id + suffix;
}

std::string desktop_file_name(std::string_view launch) {
    return application_id(launch) + ".desktop";
}

// The checks run in order and the first that fails gives the message. The empty check must come
// first, because front() is used below.
std::optional<std::string> web_app_name_problem(std::string_view name,
                                                std::string_view link_folder) {
    if (name.empty()) return "the name is empty";
    if (name.find('/') != std::string_view::npos) return "a name cannot hold \"/\"";
    if (name.find('\0') != std::string_view::npos) return "a name cannot hold a NUL character";
    if (name.front() == '.') return "a name cannot begin with \".\"";
    if (!g_utf8_validate_len(name.data(), static_cast<gsize>(name.size()), nullptr))
        return "the name is not UTF-8 text";
    if (has_control_character(name)) return "a name cannot hold control characters";
    // The desktop entry's Exec line would need it as "%%", which GLib's
    // launcher does not read back before it looks for the program.
    if (name.find('%') != std::string_view::npos)
        return "a name cannot hold \"%\", which a desktop entry cannot start";
    if (name.size() > kLongestFileName || preferences_file_name(name).size() > kLongestFileName ||
        web_data_folder_name(name).size() > kLongestFileName)
        return "the name is too long for a file name";
    // The name has to survive a round trip: placed as a file in the link folder, it must be read
    // back by launch_name as the same text.
    const auto read_as = launch_name(std::string(link_folder) + "/" + std::string(name));
    if (read_as != name) return "the program would read this name as \"" + read_as + "\"";
    return std::nullopt;
}

// Every byte up to and including space is refused, so the address is checked in full before any
// resolving.
WebAppAddress web_app_address(std::string_view text) {
    if (trim(text).empty()) return {{}, "the address is empty"};
    for (unsigned char c : text) {
        if (c <= 0x20 || c == 0x7f)
            return {{}, "an address cannot hold blanks or control characters"};
    }
    const auto target = resolve_address(text);
    if (target.kind != Target::Kind::Uri) return {{}, concat({"\"", text, "\" is no web address"})};

    const auto uri = lower_scheme_and_host(target.uri);
    GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (parsed == nullptr) return {{}, concat({"\"", text, "\" is no valid address"})};
    // Scheme and host are read before g_uri_unref because both point into the parsed GUri. The
    // scheme is copied and the host reduced to a flag.
    const std::string scheme = g_uri_get_scheme(parsed);
    const char* host = g_uri_get_host(parsed);
    const bool has_host = host != nullptr && *host != '\0';
    g_uri_unref(parsed);
    if (scheme != "http" && scheme != "https")
        return {{}, concat({"only http and https addresses open in a web app, not ", scheme, ":"})};
    if (!has_host) return {{}, concat({"\"", text, "\" names no host"})};
    return {uri, {}};
}

// Only blanks at the two ends become "\s": " a b " gives "\sa b\s", and a single " " gives "\s".
std::string desktop_string_value(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (const char c = text[i]) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            // Blanks at the ends would be taken for padding around the value.
            case ' ':
                out += i == 0 || i + 1 == text.size() ? "\\s" : " ";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The path is wrapped in double quotes with a backslash before " ` $ and \, so "/opt/my app" stays
// one argument.
std::string desktop_exec_value(std::string_view executable) {
    std::string quoted = "\"";
    for (const char c : executable) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        // A lone "%" would start a field code.
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

std::string desktop_entry_text(const DesktopEntry& entry) {
    std::string text = "[Desktop Entry]\nType=Application\n";
    text += "Name=" + desktop_string_value(entry.name) + "\n";
    text += "Comment=" + desktop_string_value(entry.comment) + "\n";
    // The quoted Exec value is then escaped once more as a string, which doubles its backslashes:
    // /a$b becomes "/a\$b", written as "/a\\$b".
    text += "Exec=" + desktop_string_value(desktop_exec_value(entry.executable)) + "\n";
    text += "Icon=" + desktop_string_value(entry.icon) + "\n";
    text += "Terminal=false\n";
    text += "Categories=Network;WebBrowser;\n";
    text += "StartupNotify=true\n";
    text += "StartupWMClass=" + desktop_string_value(entry.wm_class) + "\n";
    return text;
}

// Returns true only when, after the launch name's address and password records are gone, every
// line left is blank, a window line or the preferences header. The lines are changed whichever
// value is returned.
bool purge_records(std::vector<std::string>& lines, std::string_view launch) {
    remove_record(lines, launch, LineKind::Address);
    remove_record(lines, launch, LineKind::Password);
    for (const auto& line : lines) {
        const auto kind = line_kind(line, launch);
        if (kind == LineKind::Blank || kind == LineKind::Window) continue;
        if (kind == LineKind::Comment && trim(line) == kPrefsHeader) continue;
        return false;
    }
    return true;
}

}  // namespace vantor
