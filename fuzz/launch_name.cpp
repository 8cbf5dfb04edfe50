// Guards the launch name and the names built from it over arbitrary paths:
// nothing in a path or a launch name may make the preferences file or the web
// data folder leave its folder. Checks: no crash and no undefined behaviour;
// the launch name is a piece of the path, and without a marker it is the
// path's last "/" component; the preferences file name starts with "vntr_",
// ends with ".ini" and holds no "/" or NUL; the web data folder name is never
// "", "." or ".." and holds no "/" or NUL; launch names that differ only in
// the letter case of ASCII letters share both names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "launch_name.h"
#include "text.h"

namespace vantor {
namespace {

bool has_marker(std::string_view path) {
    for (const std::string_view marker : {".app:", ".exe", ".debug:"}) {
        if (find_ascii_nocase(path, marker) != std::string_view::npos) return true;
    }
    return false;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (auto& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

bool has_slash_or_nul(std::string_view text) {
    return text.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos;
}

void check_names(std::string_view launch) {
    const auto file = preferences_file_name(launch);
    VANTOR_CHECK(file.starts_with("vntr_"));
    VANTOR_CHECK(file.ends_with(".ini"));
    VANTOR_CHECK(!has_slash_or_nul(file));

    const auto folder = web_data_folder_name(launch);
    VANTOR_CHECK(!folder.empty() && folder != "." && folder != "..");
    VANTOR_CHECK(!has_slash_or_nul(folder));

    const auto upper = ascii_upper(launch);
    VANTOR_CHECK(preferences_file_name(upper) == file);
    VANTOR_CHECK(web_data_folder_name(upper) == folder);
}

}  // namespace
}  // namespace vantor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantor;
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    const auto launch = launch_name(path);
    VANTOR_CHECK(path.find(launch) != std::string_view::npos);
    if (!has_marker(path)) {
        VANTOR_CHECK(path.ends_with(launch));
        VANTOR_CHECK(launch.find('/') == std::string::npos);
        VANTOR_CHECK(launch.size() == path.size() || path[path.size() - launch.size() - 1] == '/');
    }
    check_names(launch);
    // A launch name may hold anything a file name can; the path itself stands
    // for one that a marker would otherwise cut short.
    check_names(path);
    return 0;
}
