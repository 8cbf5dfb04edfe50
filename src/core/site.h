// Which site an address belongs to, as browsers draw the line between sites:
// the registrable domain of its host by the Public Suffix List, so that
// mail.example.co.uk and www.example.co.uk are one site and a.github.io and
// b.github.io are two.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantor {

// The site of an address. For http and https it is the registrable domain of
// the host, lower-cased and in its ASCII (punycode) form; a host that has none
// (an IP address, "localhost", a public suffix itself) is its own site, as a
// whole. The scheme and the port do not count: http://example.com and
// https://example.com:8443 are one site. A file address gives "file://" and
// its host. Every other address (mailto:, about:, data:, text that does not
// parse) belongs to no site.
std::optional<std::string> site_of(std::string_view address);

// Whether both addresses belong to one site; never for an address of no site.
bool same_site(std::string_view a, std::string_view b);

// The host of an http or https address as the site rule reads it, and the
// part of it that makes its site: what a user is shown to tell sites apart.
struct SiteHost {
    std::string host;  // lower case, ASCII (an IDN in its punycode form), no trailing dot
    std::string site;  // site_of() the address: the end of host that is its registrable domain
};
// nullopt for an address of no site or of no http(s) site.
std::optional<SiteHost> site_host(std::string_view address);

// The site a user names, to keep it in the app's window: a host name or an
// address ("example.org", "login.example.org", "https://example.org/x");
// nullopt for text that names no web site (a word, mailto:, blanks inside).
std::optional<std::string> named_site(std::string_view text);

}  // namespace vantor
