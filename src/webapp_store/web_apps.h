// The web apps of one user, as the vantor-webapp command and the Web Apps
// window make, change, list, remove, export and import them: a link to the
// program named after the web app, its address in the web app's preferences
// file, its settings file, and a desktop entry that starts the link. Both
// programs go through these functions alone, so one set of rules holds for
// both, and every change to the user's files is made as one (see
// file_changes.h): all of a web app's files appear together or none do. The
// link, by which the list finds a web app, is the last file to appear and
// the first to go.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "places.h"

namespace vantor {

// How an operation ended, as the command's exit status.
enum Status : int { kDone = 0, kFailed = 1, kBadInput = 2 };

struct Outcome {
    Outcome(Status status = kDone, std::string message = {})
        : status(status), message(std::move(message)) {}

    Status status;
    // Done: what was done, for the user. Otherwise why not: one line.
    std::string message;
    // Refused because a web app of that name exists already (force replaces it).
    bool name_taken = false;
    // The launcher it made, for a message that names files.
    std::string launcher;

    bool done() const { return status == kDone; }
};

// Where a user's web apps and their files are.
struct WebAppPlaces {
    UserPlaces user;      // as the program itself finds them
    std::string program;  // the vantor executable; empty when it was not found

    // The user's XDG folders, and the program beside the running executable
    // or in its install prefix.
    static WebAppPlaces from_environment();
    // The program's own picture, which stands for a web app without an icon.
    std::string program_picture() const;
};

struct AddRequest {
    std::string name;
    std::string address;
    // The launcher's icon as PNG bytes, read through icon_image.h; without
    // one, the site's icon once the web app has opened it, else the program's.
    std::optional<std::string> icon_png;
    bool force = false;
    // The web app whose sign-in (web data and cache) this one uses.
    std::optional<std::string> share_sign_in_with;
    // Sites whose pages stay in the web app's window (host names or
    // addresses, as named_site() in site.h reads them).
    std::vector<std::string> keep_in_app = {};
};

// Why text names no site that a web app could keep in its window, in words
// for the user; nullopt when it names one.
std::optional<std::string> kept_site_problem(const std::string& text);

// Makes the web app (or, with force, makes it again).
Outcome add_web_app(const WebAppPlaces& places, const AddRequest& request);

struct ChangeRequest {
    std::string name;
    // A new name: the launcher is made anew under it and takes the settings,
    // web data and cache along, so the sign-in stays.
    std::optional<std::string> new_name;
    std::optional<std::string> address;
    enum class Icon { Keep, Default, Given } icon = Icon::Keep;
    std::string icon_png;  // with Icon::Given
    enum class SignIn { Keep, Own, Shared } sign_in = SignIn::Keep;
    std::string share_sign_in_with;  // with SignIn::Shared
    // Kept sites whose links leave for the browser again, then sites kept in
    // its window from now on (as AddRequest's).
    std::vector<std::string> open_in_browser = {};
    std::vector<std::string> keep_in_app = {};
};

// Changes what the request says of an existing web app. When the request
// changes the kept sites, the message says which it keeps now.
Outcome change_web_app(const WebAppPlaces& places, const ChangeRequest& request);

// One web app made here, as the list shows it.
struct WebAppSummary {
    std::string name;
    std::string address;  // the address it opens, or "(no address set)"
    std::string icon;     // the launcher's icon: a file path, or an icon theme's name
    std::optional<std::string> shares_sign_in_with;
    std::string problem;  // why part of it could not be read; empty when all was
    std::vector<std::string> kept_sites = {};  // as the program keeps them (link_settings.h)
};

// Every web app made here, by name.
std::vector<WebAppSummary> web_apps(const WebAppPlaces& places);

// What show shows of one web app made here.
struct WebAppDetails {
    Outcome outcome;
    std::string address;                  // the address it opens, or "(no address set)"
    std::vector<std::string> kept_sites;  // as the program keeps them (link_settings.h)
    std::optional<std::string> shares_sign_in_with;
};
WebAppDetails web_app_details(const WebAppPlaces& places, const std::string& name);

// Takes the web app's link, desktop entry and given icon away; with purge
// also its records, settings, web data and cache, except the web data and
// cache that another web app signs in with, which stay (the message says
// so). Only what belongs to a web app made here under exactly this name goes
// (its link, or an entry that starts it): any other name is refused
// (kBadInput) and nothing changes, and so is a purge while another web app
// shares its folders (a name that differs only in letter case), which the
// message names.
Outcome remove_web_app(const WebAppPlaces& places, const std::string& name, bool purge);

// The web app as one file (web_app_file.h): its name, address, icon and
// settings, nothing of its sign-in or web data.
struct ExportedWebApp {
    Outcome outcome;
    std::string text;  // the file's text when done
};
ExportedWebApp export_web_app(const WebAppPlaces& places, const std::string& name);

// Writes an exported web app's text to a file, replacing it atomically.
Outcome write_web_app_file(const std::string& path, const std::string& text);

// Makes the web app a web-app file describes, under name when given, else
// under the file's own. Refuses (kBadInput, naming the field) a file of
// another version, with a field missing, or whose name, address, icon or
// shared sign-in the command would refuse, and an existing name without
// force; then no file changes.
Outcome import_web_app(const WebAppPlaces& places, const std::string& path,
                       const std::optional<std::string>& name, bool force);

}  // namespace vantor
