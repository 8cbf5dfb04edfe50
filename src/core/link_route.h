// Where a navigation of the page goes: on in the window, into a pop-up window
// of the program, out to the system's handler for the address (the browser,
// the mail program, ...), or nowhere. The rule behind "links that leave the
// site open in the browser".
#pragma once

#include <string_view>

namespace vantor {

struct Navigation {
    std::string_view app_address;   // the launch name's address: the app's own site
    std::string_view page_address;  // the page the navigation starts from
    std::string_view target;        // where it leads
    bool link = false;              // a link was followed (clicked, or Enter on it)
    bool user_gesture = false;      // the user's own click or key led to it
    bool redirect = false;          // the server sent it on from another address
    bool new_window = false;        // it asks for a window of its own
};

enum class Route {
    Stay,     // the engine goes on as asked: in this window, or in the window a page opens
    Popup,    // into a pop-up window of the program
    Outside,  // to the system's handler for the address, the page staying as it is
    Refuse,   // nowhere, the page staying as it is
};

// Only what the user does with a link leaves the program: a link the user
// follows to another site (another than the app's own and the page's own, so
// a sign-in site the app sent the user to keeps its own links) goes Outside,
// whether or not it asks for a new window; one that stays on the site and
// asks for a new window goes into a Popup. Redirects, form submissions and
// script navigations Stay, and so do windows that scripts open (the pop-up
// switch decides on those). An address the engine cannot show (mailto:,
// tel:, magnet:, ...) goes Outside when the user's gesture led to it and is
// refused otherwise; a page on the web cannot lead to a local file.
Route route(const Navigation& navigation);

}  // namespace vantor
