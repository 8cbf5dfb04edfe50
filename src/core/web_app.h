// How a launch name appears on the desktop, and the rules of the web apps that
// the vantor-webapp command makes: the application id and the desktop entry's
// file name and text, which names and addresses a web app may have, and what a
// purge takes out of a preferences file. Pure functions over text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// The reverse-DNS part that every application id of the program begins with.
inline constexpr std::string_view kApplicationIdPrefix = "org.vantor.app.";

// The longest application id: with ".desktop" after it, the desktop entry's
// file name still fits the 255 bytes a file name may have.
inline constexpr std::size_t kLongestApplicationId = 247;

// The application id of a launch name: the prefix, then the launch name with
// its dots kept as separators of the id's elements. Within an element, every
// character other than an ASCII letter, digit or "_" becomes one "_"; an
// empty element becomes "_", and one that begins with a digit gains a "_" in
// front. The result is always a valid D-Bus name and GApplication id. One that
// would be longer than kLongestApplicationId is cut, and ends in "_" and eight
// hex digits of a hash of the whole launch name, so long names stay apart.
std::string application_id(std::string_view launch);

// The file name of a launch name's desktop entry: its application id + ".desktop".
std::string desktop_file_name(std::string_view launch);

// The file, in a launch name's web data folder, that keeps the last icon its
// site gave, as PNG.
inline constexpr std::string_view kSiteIconFileName = "site-icon.png";

// Why a web app cannot have this name, or nullopt when it can. The name
// becomes a link in link_folder, so the program's launch name, read from the
// link's path, must be the name itself; and the name goes into file names and
// a desktop entry. Refused: the empty name; "/" or NUL; a leading "."; text
// that is not UTF-8; control characters; "%" (the Exec line of a desktop
// entry would hold it as "%%", which GLib's launcher does not find as a
// program); a name whose link, preferences file
// or data folder name would not fit a file name; and a name the program would
// read as another launch name (one holding ".exe", ".app:" or ".debug:").
std::optional<std::string> web_app_name_problem(std::string_view name,
                                                std::string_view link_folder);

// A web app's address as given on the command line, read as the program reads
// an address: an http or https address with a host, or a host name alone,
// which becomes https://host/ (http for localhost). uri is the address to
// store, its scheme and host lower-cased; problem says why the text is no such
// address, and is empty when it is one.
struct WebAppAddress {
    std::string uri;
    std::string problem;
};
WebAppAddress web_app_address(std::string_view text);

// A desktop entry for one program.
struct DesktopEntry {
    std::string name;        // shown in the desktop's application list
    std::string comment;     // a line about it
    std::string executable;  // absolute path of the program to start
    std::string icon;        // an icon theme's name, or an absolute file path
    std::string wm_class;    // the class of the program's windows
};

// The entry's text ([Desktop Entry] group, LF line ends). Values are escaped
// as the Desktop Entry Specification asks; the executable stands quoted in
// Exec, so blanks, quotes, "$", "`", "\" and "%" in its path survive.
std::string desktop_entry_text(const DesktopEntry& entry);

// The Exec value that starts exactly this program, without arguments: the
// path in double quotes, with the characters the specification reserves
// escaped, before the escaping that every string value gets.
std::string desktop_exec_value(std::string_view executable);

// A string as a desktop entry value: "\" doubled, and line breaks, tabs and a
// leading blank written as \n, \r, \t and \s.
std::string desktop_string_value(std::string_view text);

// Takes the launch name's records (address and password) out of the lines of
// its preferences file; every other line stays. Returns true when what remains
// holds nothing but the header, window records and blank lines: then nothing
// in the file is worth keeping.
bool purge_records(std::vector<std::string>& lines, std::string_view launch);

}  // namespace vantor
