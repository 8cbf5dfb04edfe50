/*
 * Writes and reads the single-file form of a web app through a GLib key file. web_app_file_text
 * puts the version, name, address and base64 icon in the Web App group, then copies every other
 * settings group's keys as raw values. read_web_app_file loads the text and checks the Web App
 * group's fields in order (version, name, address, icon), stopping at the first one that is
 * missing or wrong with a problem that names it. It then collects every other group's keys back
 * into settings. Values go in with set_value and come out with get_value, so their escapes pass
 * through unchanged both ways.
 */
#include "web_app_file.h"

#include <glib.h>

#include <set>
#include <string_view>

#include "glib_ptr.h"
#include "text.h"

namespace vantor {

namespace {

constexpr const char* kVersionKey = "Version";
constexpr const char* kNameKey = "Name";
constexpr const char* kAddressKey = "Address";
constexpr const char* kIconKey = "Icon";

// Gives nullopt when the group or the key is absent; unlike the raw values of the settings groups,
// g_key_file_get_string returns the value unescaped.
std::optional<std::string> string_of(GKeyFile* keys, const char* group, const char* key) {
    const GText value(g_key_file_get_string(keys, group, key, nullptr));
    if (!value) return std::nullopt;
    return std::string(value.get());
}

WebAppFileRead refused(std::string problem) {
    return {std::nullopt, std::move(problem)};
}

// Accepts only the base64 alphabet and a length that is a multiple of four, so "QUJD" passes and
// "QUJ" fails on its length; empty text passes here, which is why the caller checks for empty on
// its own.
bool is_base64(std::string_view text) {
    for (const char c : text) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '+' && c != '/' && c != '=') return false;
    }
    return text.size() % 4 == 0;
}

}  // namespace

std::string web_app_file_text(const WebAppFile& file) {
    const GKeyFilePtr keys(g_key_file_new());
    const std::string group(kWebAppFileGroup);
    g_key_file_set_integer(keys.get(), group.c_str(), kVersionKey, kWebAppFileVersion);
    g_key_file_set_string(keys.get(), group.c_str(), kNameKey, file.name.c_str());
    g_key_file_set_string(keys.get(), group.c_str(), kAddressKey, file.address.c_str());
    // An empty icon writes no Icon key, and a file without one reads back with icon_png empty, so
    // having no icon survives the round trip.
    if (!file.icon_png.empty()) {
        const GText icon(g_base64_encode(reinterpret_cast<const guchar*>(file.icon_png.data()),
                                         file.icon_png.size()));
        g_key_file_set_string(keys.get(), group.c_str(), kIconKey, icon.get());
    }
    for (const auto& settings : file.settings) {
        // A settings group with the Web App group's name is skipped, so its keys cannot overwrite
        // the Version, Name or Address just written.
        if (settings.name == kWebAppFileGroup) continue;
        for (const auto& [key, value] : settings.values)
            g_key_file_set_value(keys.get(), settings.name.c_str(), key.c_str(), value.c_str());
    }
    gsize length = 0;
    const GText text(g_key_file_to_data(keys.get(), &length, nullptr));
    return std::string(text.get(), length);
}

WebAppFileRead read_web_app_file(std::string_view text) {
    const GKeyFilePtr keys(g_key_file_new());
    GError* error = nullptr;
    if (!g_key_file_load_from_data(keys.get(), text.data(), text.size(),
                                   G_KEY_FILE_KEEP_TRANSLATIONS, &error)) {
        // The error is owned only so that it is freed; its message is read while building the
        // problem, before the owner frees it at the end of the block.
        const GErrorPtr owned(error);
        return refused(concat({"is no web-app file (", error->message, ")"}));
    }
    const std::string group(kWebAppFileGroup);
    if (!g_key_file_has_group(keys.get(), group.c_str()))
        return refused(concat({"is no web-app file: it has no [", group, "] group"}));

    const auto version = string_of(keys.get(), group.c_str(), kVersionKey);
    if (!version) return refused("Version is missing");
    // Compared as text after trimming, so " 1 " is accepted while "01" and "1.0" are refused.
    if (trim(*version) != std::to_string(kWebAppFileVersion))
        return refused(concat({"Version ", *version, " is not one this program reads (it reads ",
                               std::to_string(kWebAppFileVersion), ")"}));

    WebAppFile file;
    const auto name = string_of(keys.get(), group.c_str(), kNameKey);
    if (!name) return refused("Name is missing");
    file.name = *name;
    const auto address = string_of(keys.get(), group.c_str(), kAddressKey);
    if (!address) return refused("Address is missing");
    file.address = *address;
    // The Icon key is optional, but one that is present and empty or not base64 refuses the whole
    // file.
    if (const auto icon = string_of(keys.get(), group.c_str(), kIconKey)) {
        const auto encoded = trim(*icon);
        if (encoded.empty() || !is_base64(encoded)) return refused("Icon is not base64 text");
        gsize size = 0;
        const GText bytes(
            reinterpret_cast<gchar*>(g_base64_decode(std::string(encoded).c_str(), &size)));
        // The decoded PNG may hold NUL bytes, so the length comes from the decoder's size and not
        // from the text.
        file.icon_png.assign(bytes.get(), size);
    }

    gsize group_count = 0;
    const GTextList groups(g_key_file_get_groups(keys.get(), &group_count));
    for (gsize i = 0; i < group_count; ++i) {
        const std::string name_of_group = groups.get()[i];
        // The Web App group was already read field by field above.
        if (name_of_group == group) continue;
        WebAppFile::Group settings{name_of_group, {}};
        gsize key_count = 0;
        const GTextList names(
            g_key_file_get_keys(keys.get(), name_of_group.c_str(), &key_count, nullptr));
        // A key written twice in a group is listed twice but has one value,
        // the last: it is carried once.
        std::set<std::string_view> seen;
        // The null check covers a key list that g_key_file_get_keys did not give.
        for (gsize k = 0; names && k < key_count; ++k) {
            if (!seen.insert(names.get()[k]).second) continue;
            const GText value(
                g_key_file_get_value(keys.get(), name_of_group.c_str(), names.get()[k], nullptr));
            if (value) settings.values.emplace_back(names.get()[k], value.get());
        }
        // A group left with no values is dropped instead of carried empty.
        if (!settings.values.empty()) file.settings.push_back(std::move(settings));
    }
    return {std::move(file), {}};
}

}  // namespace vantor
