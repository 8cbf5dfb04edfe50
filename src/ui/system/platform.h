// Where the program's files are and how it reaches the outside world. main()
// fills this from the real system; tests fill it with temporary folders and a
// recording opener.
#pragma once

#include <functional>
#include <string>

namespace vantor {

struct Platform {
    std::string executable_path;  // absolute, as started: symlinks not resolved
    std::string resource_dir;     // the folder of the real executable: pictures, help page
    std::string preferences_dir;  // holds the preferences files
    std::string data_dir;         // web data (cookies, storage), one folder per launch name
    std::string cache_dir;        // web cache, one folder per launch name
    std::string update_site;      // scheme and host of the version file and download page
    std::string download_dir;     // where downloaded files go: the user's download folder
    std::function<void(const std::string& uri)> open_uri;  // the system's web browser

    // The real system: the executable path from argv[0] (made absolute against
    // the working folder or found on the search path, without resolving
    // symlinks, so each link name is a launch name of its own; the kernel's
    // /proc/self/exe when that fails), the XDG config, data and cache folders,
    // the folder of the executable's real file (symlinks resolved, so every
    // launch name finds the installed files), the XDG download folder (the
    // home folder when none is set), and the desktop's default handler for
    // addresses.
    static Platform from_system(const char* argv0);
};

// The executable's absolute path as it was started; see Platform::from_system.
std::string started_executable_path(const char* argv0);

}  // namespace vantor
