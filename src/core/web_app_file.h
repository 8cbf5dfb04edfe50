// A web app as one file, to move it to another computer: a key file whose
// group [Web App] says what it is (the file's version, the name, the address
// and the icon as base64 PNG) and whose other groups are the web app's
// settings groups as its settings file holds them (the same vocabulary, values
// carried byte for byte). What a web app keeps of its user (the password
// record, cookies, storage, anything in its web data) is never part of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantor {

inline constexpr std::string_view kWebAppFileGroup = "Web App";
inline constexpr int kWebAppFileVersion = 1;
// The name a saved web-app file is proposed under ends so.
inline constexpr std::string_view kWebAppFileSuffix = ".vantor-webapp";

struct WebAppFile {
    std::string name;
    std::string address;
    std::string icon_png;  // the icon's bytes; empty when it has none of its own

    // A group of the web app's settings file: its keys with their values as
    // the file writes them (escaped), in order.
    struct Group {
        std::string name;
        std::vector<std::pair<std::string, std::string>> values;
    };
    std::vector<Group> settings;
};

// The file's text.
std::string web_app_file_text(const WebAppFile& file);

// Reads a file's text. The problem, when there is one, names the field at
// fault ("Version 2 is not ...", "Name is missing", ...) and no file is given.
// Only the form is checked here: whether the name, the address and the icon
// are acceptable is for the rules of each.
struct WebAppFileRead {
    std::optional<WebAppFile> file;
    std::string problem;
};
WebAppFileRead read_web_app_file(std::string_view text);

}  // namespace vantor
