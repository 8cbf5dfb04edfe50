// Where the program's files are and how it reaches the outside world. main()
// fills this from the real system; tests fill it with temporary folders and a
// recording opener.
#pragma once

#include <functional>
#include <string>

#include "places.h"

namespace vantor {

struct Platform {
    std::string executable_path;  // absolute, as started: symlinks not resolved
    std::string resource_dir;     // the folder of the real executable: pictures, help page
    UserPlaces places;            // preferences, web data and cache, downloads
    std::string update_site;      // scheme and host of the version file and download page
    std::function<void(const std::string& uri)> open_uri;  // the system's web browser
    // Whether web apps started in the same environment share one process: a
    // start hands its launch to the process that runs web apps already, or
    // becomes that process.
    bool share_process = false;

    // The real system: the executable path from argv[0] (made absolute against
    // the working folder or found on the search path, without resolving
    // symlinks, so each link name is a launch name of its own; the kernel's
    // /proc/self/exe when that fails), the user's folders, the folder of the
    // executable's real file (symlinks resolved, so every launch name finds
    // the installed files), the desktop's default handler for addresses, and
    // one process for the web apps of the session.
    static Platform from_system(const char* argv0);
};

// The executable's absolute path as it was started; see Platform::from_system.
std::string started_executable_path(const char* argv0);

}  // namespace vantor
