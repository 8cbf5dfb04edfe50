#include "site.h"

#include <glib.h>
#include <libpsl.h>

#include <memory>

#include "address.h"
#include "glib_ptr.h"
#include "text.h"

namespace vantor {

namespace {

// The list the system keeps up to date (Debian's publicsuffix package), or
// the one built into libpsl where the system has none. Loaded once and kept
// for the life of the program.
const psl_ctx_t* suffix_list() {
    static const psl_ctx_t* const list = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest != nullptr ? latest : psl_builtin();
    }();
    return list;
}

// The host as the list spells its entries: lower case, ASCII (punycode), and
// without the trailing dot of a fully qualified name.
std::string normalised_host(const char* host) {
    GText ascii(g_hostname_to_ascii(host));
    std::string normal = lower(ascii ? ascii.get() : host);
    while (!normal.empty() && normal.back() == '.')
        normal.pop_back();
    return normal;
}

std::string registrable_domain(const std::string& host) {
    if (host.empty() || g_hostname_is_ip_address(host.c_str())) return host;
    const psl_ctx_t* list = suffix_list();
    const char* domain = list != nullptr ? psl_registrable_domain(list, host.c_str()) : nullptr;
    // psl_registrable_domain points into the host it was given.
    return domain != nullptr ? std::string(domain) : host;
}

// The scheme and host of an address that parses strictly; nullopt otherwise.
struct Parsed {
    std::string scheme;
    std::string host;  // normalised; empty when it has none
};
std::optional<Parsed> parse(std::string_view address) {
    const std::string text(address);
    if (text.find('\0') != std::string::npos) return std::nullopt;
    GUriPtr uri(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr));
    if (!uri) return std::nullopt;
    const char* host = g_uri_get_host(uri.get());
    return Parsed{lower(g_uri_get_scheme(uri.get())), normalised_host(host != nullptr ? host : "")};
}

}  // namespace

std::optional<std::string> site_of(std::string_view address) {
    const auto parsed = parse(address);
    if (!parsed) return std::nullopt;
    if (parsed->scheme == "file") return "file://" + parsed->host;
    if (parsed->scheme != "http" && parsed->scheme != "https") return std::nullopt;
    if (parsed->host.empty()) return std::nullopt;
    return registrable_domain(parsed->host);
}

std::optional<SiteHost> site_host(std::string_view address) {
    const auto parsed = parse(address);
    if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https") || parsed->host.empty())
        return std::nullopt;
    return SiteHost{parsed->host, registrable_domain(parsed->host)};
}

std::optional<std::string> named_site(std::string_view text) {
    const auto target = resolve_address(text);
    if (target.kind != Target::Kind::Uri) return std::nullopt;
    const auto host = site_host(target.uri);
    if (!host) return std::nullopt;
    return host->site;
}

bool same_site(std::string_view a, std::string_view b) {
    const auto site_a = site_of(a);
    return site_a.has_value() && site_a == site_of(b);
}

}  // namespace vantor
