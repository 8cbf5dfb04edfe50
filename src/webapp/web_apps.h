// The web apps of one user, as the vantor-webapp command makes, lists and
// removes them: a link to the program named after the web app, its address in
// the web app's preferences file, and a desktop entry that starts the link.
// Every change to the user's files is made as one (see file_changes.h).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "places.h"

namespace vantor {

// How a command ended, as its exit status.
enum Status : int { kDone = 0, kFailed = 1, kBadInput = 2 };

// Where a user's web apps and their files are.
struct WebAppPlaces {
    UserPlaces user;      // as the program itself finds them
    std::string program;  // the vantor executable; empty when it was not found

    // The user's XDG folders, and the program beside this command or in its
    // install prefix.
    static WebAppPlaces from_environment();
};

struct AddRequest {
    std::string name;
    std::string address;
    std::optional<std::string> icon_file;
    bool force = false;
    // Sites whose pages stay in the web app's window (host names or addresses).
    std::vector<std::string> keep_in_app = {};
};

// Makes the web app (or, with force, makes it again); messages go to errors.
Status add_web_app(const WebAppPlaces& places, const AddRequest& request, std::ostream& out,
                   std::ostream& errors);

// What set changes of a web app made here.
struct SetRequest {
    std::string name;
    std::vector<std::string> keep_in_app;      // sites kept in its window from now on
    std::vector<std::string> open_in_browser;  // kept sites whose links leave for the browser again
};

// Changes the web app's settings: the sites to open in the browser again
// first, then those to keep. Says which sites it keeps now.
Status set_web_app(const WebAppPlaces& places, const SetRequest& request, std::ostream& out,
                   std::ostream& errors);

// The web app's settings, one a line: a word, a tab, and the value: its
// address ("address"), and each site it keeps in its window ("keep-in-app").
Status show_web_app(const WebAppPlaces& places, const std::string& name, std::ostream& out,
                    std::ostream& errors);

// One line per web app: its name, a tab, and the address it opens.
Status list_web_apps(const WebAppPlaces& places, std::ostream& out, std::ostream& errors);

// Takes the web app's link, desktop entry and given icon away; with purge also
// its records, settings, web data and cache. Only what belongs to a web app
// made here under exactly this name goes (its link, or an entry that starts
// it): any other name is refused (kBadInput) and nothing changes, and so is a
// purge while another web app shares the folders (a name that differs only
// in letter case), which the message names.
Status remove_web_app(const WebAppPlaces& places, const std::string& name, bool purge,
                      std::ostream& out, std::ostream& errors);

}  // namespace vantor
