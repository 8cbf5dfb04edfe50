// Where a navigation of the page goes: on in the window, into a pop-up window
// of the program, out to the system's handler for the address (the browser,
// the mail program, ...), or nowhere. The rule behind "links that leave the
// site open in the browser", and behind the sign-ins that stay in the window.
#pragma once

#include <optional>
#include <string_view>

#include "sign_in.h"

namespace vantor {

// The user's activation of a link (a click, or Enter on it), as the frame
// that holds the link reports it; a script's click is never one.
struct LinkActivation {
    bool top_frame = false;          // in the page itself, not in a frame inside it
    std::string_view frame_address;  // the address (or origin) of the link's frame
    bool leaves_frame = false;       // it opens in the page or a window, not in its own frame
};

struct Navigation {
    std::string_view app_address;   // the launch name's address: the app's own site
    std::string_view page_address;  // the page the window shows as the navigation starts
    std::string_view target;        // where it leads
    bool link = false;          // a link was followed (clicked, Enter on it, or a script's click)
    bool user_gesture = false;  // the user's own click or key led to it
    bool redirect = false;      // the server sent it on from another address
    bool new_window = false;    // it asks for a window of its own
    // The activation of the link that led here; nullopt when the user
    // activated none (a script followed it, or the page did not report it).
    std::optional<LinkActivation> activation;
    // For a redirect, how the navigation it continues was decided: it began
    // as a frame's own, or it went to another site as a sign-in.
    bool in_frame = false;
    bool after_sign_in = false;
};

enum class Route {
    Stay,     // the engine goes on as asked: in this window, or in the window a page opens
    SignIn,   // on in this window to another site: a sign-in, a provider's page, a kept site
    Popup,    // into a pop-up window of the program
    Outside,  // to the system's handler for the address, the page staying as it is
    Refuse,   // nowhere, the page staying as it is
};

// Only what the user starts with a link leaves the program. A link the user
// follows to another site (another than the app's own and the page's own, so
// a sign-in site keeps its own links) goes Outside, whether or not it asks
// for a new window, unless stays_in_app() lets it in: then it goes on as a
// SignIn, or into a Popup when it asks for a window. The redirects that
// follow such a link are decided again, each one, except after a sign-in was
// let in. An address whose site cannot be told counts as another site. A
// link on the site that asks for a new window goes into a Popup. What the page
// does by itself (its load, forms, scripts, the windows scripts open, and the
// redirects after them) Stays, and so does a frame's link that opens in its
// own frame. An address the engine cannot show (mailto:, tel:, vnc:, ...)
// goes Outside only from a link the user activated in the page itself or in
// a frame of the app's site, and is refused otherwise; a page on the web
// cannot lead to a local file.
Route route(const Navigation& navigation, const InAppSites& sites);

}  // namespace vantor
