#include "host_name.h"

#include <glib.h>

#include <algorithm>
#include <array>

#include "glib_ptr.h"
#include "text.h"

namespace vantor {

namespace {

// Variables read once for the whole process, by the program, GLib, GTK,
// GDK, WebKit, fontconfig, Mesa and the dynamic loader: any difference in
// them could make one process show another's web app wrongly.
constexpr std::array<std::string_view, 16> kPrefixes = {
    "GDK_", "GTK_", "GSK_",   "G_",    "GIO_", "GSETTINGS_", "WEBKIT_",     "JSC_",
    "LC_",  "XDG_", "LIBGL_", "MESA_", "EGL_", "__GLX_",     "FONTCONFIG_", "LD_"};
constexpr std::array<std::string_view, 19> kNames = {"LANG",
                                                     "LANGUAGE",
                                                     "DISPLAY",
                                                     "WAYLAND_DISPLAY",
                                                     "HOME",
                                                     "TZ",
                                                     "PATH",
                                                     "NO_AT_BRIDGE",
                                                     "DBUS_SESSION_BUS_ADDRESS",
                                                     "XCURSOR_THEME",
                                                     "XCURSOR_SIZE",
                                                     "http_proxy",
                                                     "https_proxy",
                                                     "ftp_proxy",
                                                     "all_proxy",
                                                     "no_proxy",
                                                     "HTTP_PROXY",
                                                     "HTTPS_PROXY",
                                                     "NO_PROXY"};
// How a start came about, not what it runs in.
constexpr std::array<std::string_view, 3> kPerLaunch = {
    "XDG_ACTIVATION_TOKEN", "GIO_LAUNCHED_DESKTOP_FILE", "GIO_LAUNCHED_DESKTOP_FILE_PID"};

std::string_view name_of(std::string_view variable) {
    return variable.substr(0, variable.find('='));
}

}  // namespace

bool decides_for_process(std::string_view variable) {
    const auto name = name_of(variable);
    if (std::find(kPerLaunch.begin(), kPerLaunch.end(), name) != kPerLaunch.end()) return false;
    if (std::find(kNames.begin(), kNames.end(), name) != kNames.end()) return true;
    return std::any_of(kPrefixes.begin(), kPrefixes.end(),
                       [name](std::string_view prefix) { return name.starts_with(prefix); });
}

std::string host_bus_name(const std::vector<std::string>& environment,
                          std::string_view program_identity) {
    std::vector<std::string> deciding;
    for (const auto& variable : environment) {
        if (decides_for_process(variable)) deciding.push_back(variable);
    }
    std::sort(deciding.begin(), deciding.end());
    // Each piece with its length in front, so that no two lists run together
    // into the same text.
    std::string text;
    const auto add = [&text](std::string_view piece) {
        text += std::to_string(piece.size());
        text += ':';
        text += piece;
    };
    add(program_identity);
    for (const auto& variable : deciding)
        add(variable);
    const GText digest(g_compute_checksum_for_data(
        G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(text.data()), text.size()));
    return concat({"org.vantor.Host.h", std::string_view(digest.get()).substr(0, 16)});
}

}  // namespace vantor
