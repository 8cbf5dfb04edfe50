// Where Vantor's files are, for the program and for vantor-webapp alike: the
// user's folders, and within them the files of one launch name. The two
// programs find the same files because both ask here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantor {

// The largest preferences file either program reads. Settings are a few
// lines; a file far larger is something else under that name, and reading it
// whole could exhaust memory.
inline constexpr std::size_t kLargestPreferencesFile = std::size_t{64} << 20;

// The folders of one user.
struct UserPlaces {
    std::string preferences_dir;  // the preferences files
    std::string settings_dir;     // the launch names' settings beyond their preferences files
    std::string data_dir;         // web data (cookies, storage), one folder per launch name
    std::string cache_dir;        // web cache, one folder per launch name
    std::string download_dir;     // where downloaded files go
    // What vantor-webapp makes.
    std::string links_dir;         // the links to the program named after the web apps
    std::string icons_dir;         // icons given to web apps, as PNG
    std::string applications_dir;  // the desktop's entries of the user's own applications

    // The user's XDG folders as GLib finds them (the config, data and cache
    // homes, the download folder or, when none is set, the home folder).
    static UserPlaces of_user();
    // Every folder inside root, laid out as the XDG homes would be.
    static UserPlaces inside(const std::string& root);
};

// The files of one launch name. Names that differ only in letter case share
// their preferences file and web data, as the names of those files are
// lower-cased; nothing in a launch name leads out of its folders.
struct LaunchFiles {
    LaunchFiles(const UserPlaces& places, std::string_view launch);

    std::string preferences;  // the preferences file
    std::string settings;     // what it has beyond the preferences file (settings_file.h)
    std::string web_data;     // the web data folder: what it learns of its site
    std::string web_cache;    // the web cache folder
    // Where its pages keep their sign-in (cookies, storage) and cache: its own
    // web data and cache folders, or those of the web app it shares its
    // sign-in with (see sign_in_with()).
    std::string session_data;
    std::string session_cache;
    std::string cookies;           // the cookie database, in session_data
    std::string download_records;  // the partial files of its running downloads, in web_data
    std::string site_icon;         // the last icon its site gave, as PNG, in web_data
    std::string zoom;              // the page zoom, in web_data
    std::string permissions;       // the sites' permission answers, in web_data
    // What vantor-webapp makes for a web app of this name (one it accepts as
    // a web app's name: see web_app_name_problem()).
    std::string link;
    std::string given_icon;
    std::string desktop_entry;

    // Its pages sign in with the web data and cache of the launch name other
    // (shared_sign_in.h says where that is set); its own web data folder
    // keeps what it learns of its site.
    void sign_in_with(std::string_view other);
};

}  // namespace vantor
