// Guards the rules of sign-ins and links that leave over arbitrary text: the
// app's address on the first line, the address a link leads to on the second,
// a list of identity providers after them; input that begins with "<" is a
// SAML request's XML, sent in a sign-in address. Checks: no crash and no
// undefined behaviour; nothing comes back to an app of no site, nor from an
// address of no site; a provider is only ever a web address; a user's link
// that stays in the window by the site rule goes to a judged address on the
// app's or the page's site; what the page does itself stays; an address the
// engine cannot show never goes out without the user's activation.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "check.h"
#include "glib_ptr.h"
#include "link_route.h"
#include "sign_in.h"
#include "site.h"

namespace vantor {
namespace {

std::string_view line(std::string_view& text) {
    const auto end = text.find('\n');
    const auto first = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    return first;
}

// Inflating is GIO's and outside this library: the bytes stand as they came.
std::optional<std::string> as_it_came(std::string_view bytes) {
    return std::string(bytes);
}

void check_rules(std::string_view app, std::string_view target, std::string_view providers_text) {
    const auto providers = IdentityProviders::parse(providers_text);
    const Inflate inflate = as_it_came;
    if (comes_back_to(target, app, inflate)) {
        VANTOR_CHECK(site_of(app).has_value());
        VANTOR_CHECK(site_of(target).has_value());
    }
    if (providers.contains(target)) VANTOR_CHECK(site_host(target).has_value());

    InAppSites sites;
    sites.providers = &providers;
    sites.inflate = inflate;
    Navigation user;
    user.app_address = app;
    user.page_address = app;
    user.target = target;
    user.link = user.user_gesture = true;
    const auto where = route(user, sites);
    const std::string text(target);
    const GText scheme(g_uri_parse_scheme(text.c_str()));
    const std::string name = scheme ? scheme.get() : "";
    if (where == Route::Stay && (g_ascii_strcasecmp(name.c_str(), "http") == 0 ||
                                 g_ascii_strcasecmp(name.c_str(), "https") == 0)) {
        VANTOR_CHECK(site_of(target).has_value() && same_site(target, app));
    }
    if (where == Route::SignIn) VANTOR_CHECK(stays_in_app(target, app, sites) != StaysBecause::No);
    bool engine_shows = false;
    for (const char* own : {"http", "https", "file", "about", "data", "blob", "javascript"})
        engine_shows = engine_shows || g_ascii_strcasecmp(name.c_str(), own) == 0;
    // No activation was reported: no outside program.
    if (!engine_shows) VANTOR_CHECK(where == Route::Refuse);

    Navigation page_itself = user;
    page_itself.link = false;
    const auto scripted = route(page_itself, sites);
    VANTOR_CHECK(scripted == Route::Stay || scripted == Route::Refuse);
}

}  // namespace
}  // namespace vantor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantor;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!text.empty() && text.front() == '<') {
        const GText encoded(g_base64_encode(data, size));
        const GText escaped(g_uri_escape_string(encoded.get(), nullptr, false));
        check_rules("https://app.example.com/",
                    std::string("https://sso.idp.example/saml?SAMLRequest=") + escaped.get(), "");
        return 0;
    }
    const auto app = line(text);
    const auto target = line(text);
    check_rules(app, target, text);
    return 0;
}
