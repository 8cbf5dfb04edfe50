// The settings of one launch name, as one value: the address its main window
// shows, the stored password record that locks its Preferences, the main
// window's geometry, and the lines of the preferences file they came from
// (foreign lines included, which a write gives back byte for byte).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "window_record.h"

namespace vantor {

struct LaunchSettings {
    std::string address;          // the launch name itself while no address is set
    std::string password_record;  // a stored record; empty: no password
    WindowGeometry window;
    std::vector<std::string> lines;

    // The settings a file's text holds for the launch name. A password stored
    // in clear form comes back as a new stored record, and a file without a
    // window record gains the default one (see window_record.h).
    static LaunchSettings read(std::string_view file_text, std::string_view launch);

    // Puts the values back into the lines, in place, and gives the file's new text.
    std::string write(std::string_view launch);
};

}  // namespace vantor
