#include "link_route.h"

#include <glib.h>

#include <memory>
#include <string>

#include "glib_ptr.h"
#include "site.h"
#include "text.h"

namespace vantor {

namespace {

std::string scheme_of(std::string_view address) {
    const std::string text(address);
    GText scheme(g_uri_parse_scheme(text.c_str()));
    return scheme ? lower(scheme.get()) : std::string();
}

// Schemes the engine shows itself, inside the page's own window.
bool shown_by_engine(const std::string& scheme) {
    for (const std::string_view own :
         {"http", "https", "file", "about", "data", "blob", "javascript"}) {
        if (scheme == own) return true;
    }
    return false;
}

// Schemes whose addresses belong to a site; one that does not parse belongs
// to a site all the same, just not one that can be told.
bool has_a_site(const std::string& scheme) {
    return scheme == "http" || scheme == "https" || scheme == "file";
}

// The user's word for an outside program: a link the user activated in the
// page itself or in a frame of the app's own site.
bool activated_by_user(const Navigation& n) {
    if (n.redirect || !n.link || !n.user_gesture || !n.activation) return false;
    return n.activation->top_frame || same_site(n.activation->frame_address, n.app_address);
}

}  // namespace

Route route(const Navigation& n, const InAppSites& sites) {
    const std::string scheme = scheme_of(n.target);
    if (!shown_by_engine(scheme)) return activated_by_user(n) ? Route::Outside : Route::Refuse;
    if (!n.link || !n.user_gesture) return Route::Stay;
    const bool frames_own =
        n.redirect ? n.in_frame
                   : n.activation && !n.activation->top_frame && !n.activation->leaves_frame;
    if (frames_own || (n.redirect && n.after_sign_in)) return Route::Stay;

    const bool judged = site_of(n.target).has_value();
    const bool on_the_site =
        judged ? same_site(n.target, n.app_address) || same_site(n.target, n.page_address)
               : !has_a_site(scheme);
    if (on_the_site) return n.new_window ? Route::Popup : Route::Stay;
    if (scheme == "file") return Route::Refuse;
    if (stays_in_app(n.target, n.app_address, sites) != StaysBecause::No)
        return n.new_window ? Route::Popup : Route::SignIn;
    return Route::Outside;
}

}  // namespace vantor
