// The launch name: the name a copy of the program was started under. It tells
// copies apart, so one program installed under several names keeps separate
// settings under each.
#pragma once

#include <string>
#include <string_view>

namespace vantor {

// Derives the launch name from the executable's absolute path. Bundle, Windows
// and debug-build forms (".app:", ".exe", ".debug:", searched in that order,
// letter case ignored) take the component before the marker; any other path
// gives its last "/" component. Letter case and blanks are kept.
std::string launch_name(std::string_view executable_path);

// "vntr_" + the lower-cased launch name + ".ini": the preferences file of a
// launch name. "/" and NUL, which a file name cannot hold, become "_", so the
// name always stays inside the preferences folder.
std::string preferences_file_name(std::string_view launch);

// The folder name that keeps a launch name's web data (cookies, storage,
// cache): the lower-cased launch name with "/" and NUL replaced by "_", and
// "", "." and ".." (the folder itself or its parent) turned into "_", "_", "__".
std::string web_data_folder_name(std::string_view launch);

}  // namespace vantor
