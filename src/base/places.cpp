/*
 * Derives every path Vantor uses from three home folders. from_homes lays out the per-user folders
 * beneath a config, data and cache home. of_user feeds it GLib's XDG homes, and inside feeds it
 * subfolders of one root, each then setting its own download folder. LaunchFiles joins those
 * folders with names built from one launch name. sign_in_with later repoints only the session
 * folders and the cookie file at another launch name's, leaving every other path as built.
 */
#include "places.h"

#include <glib.h>

#include "files.h"
#include "glib_ptr.h"
#include "launch_name.h"
#include "site_permissions.h"
#include "web_app.h"
#include "zoom_steps.h"

namespace vantor {

namespace {

UserPlaces from_homes(const std::string& config, const std::string& data,
                      const std::string& cache) {
    UserPlaces places;
    places.preferences_dir = config;
    places.settings_dir = path_in(config, "vantor");
    places.data_dir = path_in(data, "vantor");
    places.cache_dir = path_in(cache, "vantor");
    // vantor-webapp's files sit under the data home in a folder of their own, apart from the
    // program's data folder.
    const auto own = path_in(data, "vantor-webapp");
    places.links_dir = path_in(own, "bin");
    places.icons_dir = path_in(own, "icons");
    places.applications_dir = path_in(data, "applications");
    return places;
}

constexpr std::string_view kCookiesFileName = "cookies.sqlite";

std::string folder_of(const std::string& path) {
    // GText takes ownership of the string g_path_get_dirname allocates, and frees it after it is
    // copied into the returned std::string.
    return GText(g_path_get_dirname(path.c_str())).get();
}

}  // namespace

UserPlaces UserPlaces::of_user() {
    auto places =
        from_homes(g_get_user_config_dir(), g_get_user_data_dir(), g_get_user_cache_dir());
    const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    // With no download folder configured, downloads go to the home folder.
    places.download_dir = downloads != nullptr ? downloads : g_get_home_dir();
    return places;
}

UserPlaces UserPlaces::inside(const std::string& root) {
    auto places =
        from_homes(path_in(root, "config"), path_in(root, "data"), path_in(root, "cache"));
    places.download_dir = path_in(root, "downloads");
    return places;
}

// Members initialise in declaration order: session_data and session_cache start as the name's own
// folders, and cookies is built from session_data after it has been set.
LaunchFiles::LaunchFiles(const UserPlaces& places, std::string_view launch)
    : preferences(path_in(places.preferences_dir, preferences_file_name(launch))),
      settings(path_in(places.settings_dir, web_data_folder_name(launch) + ".ini")),
      web_data(path_in(places.data_dir, web_data_folder_name(launch))),
      web_cache(path_in(places.cache_dir, web_data_folder_name(launch))),
      session_data(web_data),
      session_cache(web_cache),
      cookies(path_in(session_data, kCookiesFileName)),
      download_records(path_in(web_data, "partial-downloads")),
      site_icon(path_in(web_data, kSiteIconFileName)),
      zoom(path_in(web_data, kZoomFileName)),
      permissions(path_in(web_data, kSitePermissionsFile)),
      link(path_in(places.links_dir, launch)),
      given_icon(path_in(places.icons_dir, application_id(launch) + ".png")),
      desktop_entry(path_in(places.applications_dir, desktop_file_name(launch))) {}

// Only the session folders and cookies change; web_data, web_cache and every other file keep this
// launch name's own paths.
void LaunchFiles::sign_in_with(std::string_view other) {
    // The folders of every launch name are side by side.
    session_data = path_in(folder_of(web_data), web_data_folder_name(other));
    session_cache = path_in(folder_of(web_cache), web_data_folder_name(other));
    // cookies is rebuilt because it was derived from the old session_data.
    cookies = path_in(session_data, kCookiesFileName);
}

}  // namespace vantor
