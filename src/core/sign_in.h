// When a page of another site belongs in the app's window all the same: a
// sign-in the app started, which names the app's own site as where to come
// back to; a page of a well-known identity provider; a site the user chose to
// keep in the app. Everything else of another site that the user opens
// belongs in the browser (see link_route.h).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// Inflates raw DEFLATE data (RFC 1951), the way SAML's redirect binding packs
// its requests; nullopt when the bytes are no such data, or inflate to more
// than the caller allows.
using Inflate = std::function<std::optional<std::string>(std::string_view deflated)>;

// Whether the address is a sign-in that comes back to the site of
// app_address: one of its query or fragment parameters, percent-decoded, is
// an address on that site (redirect_uri=, return_to=, continue=, next=,
// service=, RelayState=, ... whatever its name; an address in such a value
// that is itself a sign-in's counts too, a few levels deep); or it carries a
// SAML request (SAMLRequest=, base64, and deflated when inflate takes it)
// whose AssertionConsumerServiceURL is on that site. An address that does not
// parse, or an app_address of no site, never comes back.
bool comes_back_to(std::string_view address, std::string_view app_address, const Inflate& inflate);

// The well-known identity providers, from a list of host patterns.
class IdentityProviders {
  public:
    IdentityProviders() = default;

    // One provider per line: a host ("accounts.google.com"), or "*." and a
    // domain for every host below it ("*.okta.com", not okta.com itself),
    // optionally followed by blanks and a pattern the address's path must
    // match ("/login*": "*" stands for any text, "?" for one character). "#"
    // begins a comment. A line that is no such entry is skipped.
    static IdentityProviders parse(std::string_view text);

    std::size_t size() const { return entries_.size(); }
    // Whether the http or https address is a page of one of the providers.
    bool contains(std::string_view address) const;

  private:
    struct Entry {
        std::string host;  // lower case, ASCII
        bool below = false;
        std::string path;  // a pattern; empty for any path
    };
    std::vector<Entry> entries_;
};

// What lets a page of another site into the app's window.
struct InAppSites {
    std::vector<std::string> kept;                 // sites (site_of) the user keeps in the app
    const IdentityProviders* providers = nullptr;  // none while not known
    Inflate inflate;
};

enum class StaysBecause {
    No,
    ComesBack,         // comes_back_to() the app
    IdentityProvider,  // a page of a well-known identity provider
    KeptSite,          // its site is one the user keeps in the app
};

// Why a navigation to target (an address of another site than app_address's)
// may stay in the app's window; No for an address whose site cannot be told.
StaysBecause stays_in_app(std::string_view target, std::string_view app_address,
                          const InAppSites& sites);

}  // namespace vantor
