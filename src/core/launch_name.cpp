/*
 * Turns an executable path into a launch name, and a launch name into the names of its preferences
 * file and web data folder. Both names are lower-cased, with "/" and NUL turned into "_", so
 * neither can lead out of its folder.
 */
#include "launch_name.h"

#include "text.h"

namespace vantor {

std::string launch_name(std::string_view path) {
    char separator = ':';
    auto marker = find_ascii_nocase(path, ".app:");
    if (marker == std::string_view::npos) {
        marker = find_ascii_nocase(path, ".exe");
        // With ".exe" the component is taken after the last backslash, so "C:\Tools\Mail.exe"
        // gives "Mail". With ".app:" and ".debug:" it is taken after the last ':' before the
        // marker.
        if (marker != std::string_view::npos) separator = '\\';
    }
    if (marker == std::string_view::npos) marker = find_ascii_nocase(path, ".debug:");

    // Without any marker, the whole path counts and its last "/" component is taken:
    // "/usr/bin/mail" gives "mail".
    if (marker == std::string_view::npos) separator = '/';
    const auto head = marker == std::string_view::npos ? path : path.substr(0, marker);
    const auto last = head.rfind(separator);
    return std::string(last == std::string_view::npos ? head : head.substr(last + 1));
}

namespace {

std::string file_name_safe_lower(std::string_view launch) {
    std::string key = lower(launch);
    for (auto& c : key) {
        if (c == '/' || c == '\0') c = '_';
    }
    return key;
}

}  // namespace

std::string preferences_file_name(std::string_view launch) {
    return "vntr_" + file_name_safe_lower(launch) + ".ini";
}

std::string web_data_folder_name(std::string_view launch) {
    auto key = file_name_safe_lower(launch);
    if (key.empty() || key == ".") return "_";
    if (key == "..") return "__";
    return key;
}

}  // namespace vantor
