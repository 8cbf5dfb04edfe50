// Web apps that share a sign-in: a web app's settings file may name another
// web app whose web data (cookies, storage) and cache its pages use, so that
// signing in once serves both while every other web app stays apart. The
// program, vantor-webapp and the Web Apps window read the setting here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings_file.h"

namespace vantor {

// [SignIn] SharedWith=NAME in the settings file of a launch name.
inline constexpr std::string_view kSignInGroup = "SignIn";
inline constexpr std::string_view kSharedWithKey = "SharedWith";

// The launch name whose web data the settings name; nullopt when the web app
// signs in on its own, or names itself.
std::optional<std::string> shared_sign_in(const SettingsFile& settings,
                                          std::string_view own_launch_name);

}  // namespace vantor
