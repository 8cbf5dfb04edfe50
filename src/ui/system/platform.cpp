#include "system/platform.h"

#include <giomm/appinfo.h>
#include <glib.h>
#include <glibmm/miscutils.h>

#include <memory>

#include "system/config.h"

namespace vantor {

namespace {

struct GFreeDeleter {
    void operator()(gchar* p) const { g_free(p); }
};
using GString_ = std::unique_ptr<gchar, GFreeDeleter>;

std::string self_exe() {
    GString_ path(g_file_read_link("/proc/self/exe", nullptr));
    return path ? path.get() : std::string();
}

}  // namespace

std::string started_executable_path(const char* argv0) {
    if (argv0 == nullptr || *argv0 == '\0') return self_exe();
    if (std::string_view(argv0).find('/') != std::string_view::npos) {
        GString_ absolute(g_canonicalize_filename(argv0, nullptr));
        return absolute.get();
    }
    GString_ found(g_find_program_in_path(argv0));
    if (found) {
        GString_ absolute(g_canonicalize_filename(found.get(), nullptr));
        return absolute.get();
    }
    return self_exe();
}

Platform Platform::from_system(const char* argv0) {
    Platform platform;
    platform.executable_path = started_executable_path(argv0);
    platform.resource_dir = Glib::path_get_dirname(self_exe());
    platform.preferences_dir = Glib::get_user_config_dir();
    platform.data_dir = Glib::build_filename(Glib::get_user_data_dir(), "vantor");
    platform.cache_dir = Glib::build_filename(Glib::get_user_cache_dir(), "vantor");
    platform.update_site = kUpdateSite;
    const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    platform.download_dir = downloads != nullptr ? downloads : g_get_home_dir();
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
