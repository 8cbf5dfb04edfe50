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

}  // namespace

Route route(const Navigation& navigation) {
    if (navigation.redirect) return Route::Stay;
    const std::string scheme = scheme_of(navigation.target);
    if (!shown_by_engine(scheme)) return navigation.user_gesture ? Route::Outside : Route::Refuse;
    if (!navigation.link || !navigation.user_gesture) return Route::Stay;

    const bool on_the_site = site_of(navigation.target) == std::nullopt ||
                             same_site(navigation.target, navigation.app_address) ||
                             same_site(navigation.target, navigation.page_address);
    if (on_the_site) return navigation.new_window ? Route::Popup : Route::Stay;
    if (scheme == "file") return Route::Refuse;
    return Route::Outside;
}

}  // namespace vantor
