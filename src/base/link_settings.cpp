/*
 * Reads and edits the [Links] group of a SettingsFile: the KeepInApp sites and the SchemesOpened
 * and SchemesRefused schemes. Each change reads the whole list, edits it in memory and writes it
 * back with set_list, which drops the key when the list ends empty. Sites are compared as
 * named_site() gives them, and schemes are lower-cased before they are stored or looked up.
 */
#include "link_settings.h"

#include <algorithm>

#include "site.h"
#include "text.h"

namespace vantor {

namespace {

constexpr std::string_view kKeepInApp = "KeepInApp";
constexpr std::string_view kSchemesOpened = "SchemesOpened";
constexpr std::string_view kSchemesRefused = "SchemesRefused";

bool holds(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

std::vector<std::string> kept_sites(const SettingsFile& file) {
    std::vector<std::string> sites;
    // Two entries that give the same site through named_site() appear once, at the first one's
    // place.
    for (const auto& entry : file.list(kLinksGroup, kKeepInApp)) {
        const auto site = named_site(entry);
        if (site && !holds(sites, *site)) sites.push_back(*site);
    }
    return sites;
}

bool keep_site(SettingsFile& file, const std::string& site) {
    if (holds(kept_sites(file), site)) return false;
    // The raw entries are appended to rather than kept_sites(), so entries naming no site stay in
    // the file untouched.
    auto entries = file.list(kLinksGroup, kKeepInApp);
    entries.push_back(site);
    file.set_list(kLinksGroup, kKeepInApp, entries);
    return true;
}

bool forget_site(SettingsFile& file, const std::string& site) {
    auto entries = file.list(kLinksGroup, kKeepInApp);
    // Every entry naming the site is dropped, hand-added duplicates included; remove_if returns
    // end() when nothing matched.
    const auto kept = std::remove_if(entries.begin(), entries.end(), [&](const std::string& entry) {
        return named_site(entry) == site;
    });
    if (kept == entries.end()) return false;
    entries.erase(kept, entries.end());
    file.set_list(kLinksGroup, kKeepInApp, entries);
    return true;
}

std::optional<bool> scheme_answer(const SettingsFile& file, std::string_view scheme) {
    // Lower-cased here too, so the lookup matches how set_scheme_answer stores schemes.
    const auto lowered = lower(scheme);
    // A scheme on both lists (a hand edit) is not opened.
    if (holds(file.list(kLinksGroup, kSchemesRefused), lowered)) return false;
    if (holds(file.list(kLinksGroup, kSchemesOpened), lowered)) return true;
    return std::nullopt;
}

bool is_scheme_answer(std::string_view group, std::string_view key) {
    return group == kLinksGroup && (key == kSchemesOpened || key == kSchemesRefused);
}

void set_scheme_answer(SettingsFile& file, std::string_view scheme, bool open) {
    const auto lowered = lower(scheme);
    // Both lists are rewritten: the scheme is removed from each and appended only to the chosen
    // one, so after this call it is never on both.
    for (const auto key : {kSchemesOpened, kSchemesRefused}) {
        auto schemes = file.list(kLinksGroup, key);
        schemes.erase(std::remove(schemes.begin(), schemes.end(), lowered), schemes.end());
        if (key == (open ? kSchemesOpened : kSchemesRefused)) schemes.push_back(lowered);
        file.set_list(kLinksGroup, key, schemes);
    }
}

}  // namespace vantor
