/*
 * Reads a web app's settings file to find the other launch name whose web data it uses for
 * sign-in.
 */
#include "shared_sign_in.h"

#include "launch_name.h"

namespace vantor {

std::optional<std::string> shared_sign_in(const SettingsFile& settings,
                                          std::string_view own_launch_name) {
    auto other = settings.text(kSignInGroup, kSharedWithKey);
    if (!other || other->empty()) return std::nullopt;
    // Names are compared by their web data folder, so a name that maps to the app's own folder
    // counts as itself.
    if (web_data_folder_name(*other) == web_data_folder_name(own_launch_name)) return std::nullopt;
    return other;
}

}  // namespace vantor
