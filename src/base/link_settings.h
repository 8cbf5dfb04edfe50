// What a launch name's settings file (settings_file.h) keeps about where its
// pages' links go, in its group [Links]: the sites kept in the app's window
// (KeepInApp), and the schemes whose links the user always opens in the
// desktop's program for them (SchemesOpened) or never does (SchemesRefused).
// The program and vantor-webapp read and change them through these alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings_file.h"

namespace vantor {

inline constexpr std::string_view kLinksGroup = "Links";

// The kept sites, each as named_site() (site.h) gives it, in the file's order;
// an entry that names no site is passed over.
std::vector<std::string> kept_sites(const SettingsFile& file);
// Adds the site to the kept ones, or takes it away; false when it was there
// already, or was not. site is named_site()'s.
bool keep_site(SettingsFile& file, const std::string& site);
bool forget_site(SettingsFile& file, const std::string& site);

// The user's lasting answer for links of the scheme (lower case): true to
// open them in the desktop's program, false never to; nullopt when none.
std::optional<bool> scheme_answer(const SettingsFile& file, std::string_view scheme);
void set_scheme_answer(SettingsFile& file, std::string_view scheme, bool open);

// Whether the key of the group holds answers for outside programs: answers
// the user gave on this computer, which a web app brought from elsewhere
// never carries in.
bool is_scheme_answer(std::string_view group, std::string_view key);

}  // namespace vantor
