/*
 * Fills a Platform from the running system. The launch path comes from argv[0], made absolute
 * against the working folder or found on the search path, with /proc/self/exe as the fallback. The
 * resource folder is always taken from the real target of /proc/self/exe.
 */
#include "system/platform.h"

#include <giomm/appinfo.h>
#include <glib.h>
#include <glibmm/miscutils.h>

#include "glib_ptr.h"
#include "system/config.h"

namespace vantor {

namespace {

// The kernel's link names the resolved real file; empty when the link cannot be read.
std::string self_exe() {
    GText path(g_file_read_link("/proc/self/exe", nullptr));
    return path ? path.get() : std::string();
}

}  // namespace

std::string started_executable_path(const char* argv0) {
    if (argv0 == nullptr || *argv0 == '\0') return self_exe();
    // A slash means a path relative to the working folder or an absolute one, so canonicalizing
    // only makes it absolute and tidies "." and "..": "./bin/vantor" started in /home/u gives
    // "/home/u/bin/vantor".
    if (std::string_view(argv0).find('/') != std::string_view::npos) {
        GText absolute(g_canonicalize_filename(argv0, nullptr));
        return absolute.get();
    }
    // A search-path entry may itself be relative, hence the second canonicalization.
    GText found(g_find_program_in_path(argv0));
    if (found) {
        GText absolute(g_canonicalize_filename(found.get(), nullptr));
        return absolute.get();
    }
    return self_exe();
}

Platform Platform::from_system(const char* argv0) {
    Platform platform;
    platform.executable_path = started_executable_path(argv0);
    // The real file, not executable_path, so each symlinked launch name finds the same installed
    // files.
    platform.resource_dir = Glib::path_get_dirname(self_exe());
    platform.places = UserPlaces::of_user();
    platform.update_site = kUpdateSite;
    platform.share_process = true;
    platform.open_uri = [](const std::string& uri) {
        try {
            Gio::AppInfo::launch_default_for_uri(uri);
        } catch (const Glib::Error&) {
            // The browser could not be started; the command tells nothing, as designed.
        }
    };
    return platform;
}

}  // namespace vantor
