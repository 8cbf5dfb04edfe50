/*
 * Decides whether a navigation to another site may stay in the app's window. stays_in_app tries
 * three reasons in order: a site the user keeps, a page of a parsed identity provider list, and a
 * sign-in that names the app's site as where to return. That last check walks the target's query
 * and fragment parameters, decodes each value and, for an address of another site, walks its
 * parameters too, kNestedAddresses levels down; a SAMLRequest value is base64-decoded, optionally
 * inflated, and its root element's consumer address checked.
 */
#include "sign_in.h"

#include <glib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "glib_ptr.h"
#include "site.h"
#include "text.h"

namespace vantor {

namespace {

// How deep an address inside a parameter's value is looked into: a sign-in
// page that sends the user on to a consent page names the app inside the
// address it will come back to, encoded once more at each level.
constexpr int kNestedAddresses = 3;
// Values that stand encoded more than once are decoded this often at most.
constexpr int kDecodings = 3;
// A SAML request is a few kilobytes; a far larger value is not read.
constexpr std::size_t kLargestSamlRequest = 64 * 1024;

// Gives 0 to 15 for a hex digit and -1 otherwise, which percent_decoded takes as a literal "%".
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoded as browsers decode: a "%" not followed by two hex digits
// stays as it is. In a query, "+" stands for a blank.
std::string percent_decoded(std::string_view text, bool plus_is_blank) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The bound keeps both digits inside the text: "a%2Fb" gives "a/b", while a "%2" at the
        // end or "%zz" is copied unchanged.
        if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
            hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += (c == '+' && plus_is_blank) ? ' ' : c;
        }
    }
    return out;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           g_ascii_strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

bool is_web_address(std::string_view text) {
    return starts_with_nocase(text, "http://") || starts_with_nocase(text, "https://");
}

struct Parameter {
    std::string_view name;
    std::string_view value;  // as it stands in the address, encoded
};

// The parameters of a query or fragment ("a=1&b=2", ";" separating too).
std::vector<Parameter> parameters(std::string_view text) {
    std::vector<Parameter> found;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find_first_of("&;", start);
        if (end == std::string_view::npos) end = text.size();
        const auto pair = text.substr(start, end - start);
        // Empty pairs, as from "a=1&&b=2" or a trailing "&", are skipped; a pair with no "=" gets
        // an empty value.
        if (!pair.empty()) {
            const auto equals = pair.find('=');
            found.push_back(equals == std::string_view::npos
                                ? Parameter{pair, {}}
                                : Parameter{pair.substr(0, equals), pair.substr(equals + 1)});
        }
        start = end + 1;
    }
    return found;
}

bool parameters_come_back(std::string_view address, const std::string& app_site,
                          const Inflate& inflate, int depth);

// Whether a decoded value is an address on the app's site, or a sign-in
// address that comes back to it.
bool value_comes_back(std::string value, const std::string& app_site, const Inflate& inflate,
                      int depth) {
    // The value is tested as given and after each further decoding, three tests at most: a raw
    // "https%253A%252F%252Fapp.example", decoded once by the caller to
    // "https%3A%2F%2Fapp.example", matches on the second test.
    for (int decoding = 0; decoding < kDecodings; ++decoding) {
        const auto address = trim(value);
        if (is_web_address(address)) {
            const auto site = site_of(address);
            if (!site) return false;
            if (*site == app_site) return true;
            // Another site's address is looked into only while depth is left; comes_back_to starts
            // at kNestedAddresses, and at depth 0 a foreign address ends the search for that
            // value.
            return depth > 0 && parameters_come_back(address, app_site, inflate, depth - 1);
        }
        // Without any "%" a further decoding cannot change the text, so the value is no address.
        if (value.find('%') == std::string::npos) return false;
        value = percent_decoded(value, false);
    }
    return false;
}

// The AssertionConsumerServiceURL of a SAML request's root element.
std::optional<std::string> assertion_consumer_service(const std::string& xml) {
    std::optional<std::string> found;
    GMarkupParser parser{};
    // Captureless lambdas convert to the C callbacks GMarkup takes; data is the found optional
    // handed to g_markup_parse_context_new.
    parser.start_element = [](GMarkupParseContext*, const gchar*, const gchar** names,
                              const gchar** values, gpointer data, GError** error) {
        for (std::size_t i = 0; names[i] != nullptr; ++i) {
            if (std::strcmp(names[i], "AssertionConsumerServiceURL") == 0)
                *static_cast<std::optional<std::string>*>(data) = values[i];
        }
        // The root element says all there is to know: the rest is not read.
        g_set_error_literal(error, G_MARKUP_ERROR, G_MARKUP_ERROR_INVALID_CONTENT, "read");
    };
    GMarkupParseContext* context =
        g_markup_parse_context_new(&parser, GMarkupParseFlags(0), &found, nullptr);
    GError* error = nullptr;
    // The error raised after the root element stops the parse; that error, or a real parse error,
    // is freed and ignored, and found keeps whatever the root element held.
    g_markup_parse_context_parse(context, xml.data(), static_cast<gssize>(xml.size()), &error);
    if (error != nullptr) g_error_free(error);
    g_markup_parse_context_free(context);
    return found;
}

bool is_base64(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return g_ascii_isalnum(c) || c == '+' || c == '/' || c == '=' || c == '\r' || c == '\n';
    });
}

bool saml_request_comes_back(std::string_view raw, const std::string& app_site,
                             const Inflate& inflate) {
    if (raw.size() > kLargestSamlRequest) return false;
    // Base64's "+" is no blank, though a form's encoding may have made it one.
    std::string encoded = percent_decoded(raw, false);
    std::replace(encoded.begin(), encoded.end(), ' ', '+');
    if (!is_base64(encoded)) return false;
    gsize length = 0;
    const std::unique_ptr<guchar, GFreeDeleter> decoded(g_base64_decode(encoded.c_str(), &length));
    const std::string bytes(reinterpret_cast<const char*>(decoded.get()), length);
    // The redirect binding deflates the request; sent otherwise, it is plain.
    std::optional<std::string> xml = inflate ? inflate(bytes) : std::nullopt;
    // When inflate is absent or fails, the decoded bytes are read as plain XML, so deflated and
    // uncompressed requests are both understood.
    const auto consumer = assertion_consumer_service(xml ? *xml : bytes);
    // The consumer must be an http or https address on the app's site; a foreign or unparseable
    // one does not count.
    return consumer && is_web_address(*consumer) && site_of(*consumer) == app_site;
}

bool parameters_come_back(std::string_view address, const std::string& app_site,
                          const Inflate& inflate, int depth) {
    const std::string text(address);
    // An embedded NUL would cut the text short at c_str(), so such an address is refused outright.
    if (text.find('\0') != std::string::npos) return false;
    // Query and fragment stay encoded so that an encoded "&" or "=" inside a value cannot split
    // parameters before parameters() runs.
    const GUriPtr uri(
        g_uri_parse(text.c_str(),
                    GUriFlags(G_URI_FLAGS_ENCODED_QUERY | G_URI_FLAGS_ENCODED_FRAGMENT), nullptr));
    if (!uri) return false;
    for (const char* part : {g_uri_get_query(uri.get()), g_uri_get_fragment(uri.get())}) {
        if (part == nullptr) continue;
        for (const auto& parameter : parameters(part)) {
            const auto name = percent_decoded(parameter.name, true);
            // The name matches in any case, and the value reaches the SAML path still encoded,
            // because base64's "+" must not become a blank there; it is never tested as an
            // address.
            if (g_ascii_strcasecmp(name.c_str(), "SAMLRequest") == 0) {
                if (saml_request_comes_back(parameter.value, app_site, inflate)) return true;
                continue;
            }
            if (value_comes_back(percent_decoded(parameter.value, true), app_site, inflate, depth))
                return true;
        }
    }
    return false;
}

bool is_host_text(std::string_view host) {
    return !host.empty() && host.front() != '.' && host.back() != '.' &&
           std::all_of(host.begin(), host.end(), [](char c) {
               // Runs on a lower-cased host, so only lower-case letters, digits, dots and hyphens
               // pass; a leading or trailing dot, as in ".example.com", is refused.
               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
           });
}

}  // namespace

bool comes_back_to(std::string_view address, std::string_view app_address, const Inflate& inflate) {
    const auto app_site = site_of(app_address);
    if (!app_site || !site_of(address)) return false;
    return parameters_come_back(address, *app_site, inflate, kNestedAddresses);
}

IdentityProviders IdentityProviders::parse(std::string_view text) {
    IdentityProviders providers;
    for (const auto each : split(text, '\n')) {
        // Everything from "#" on is a comment; tabs and CRs become blanks so fields split on
        // blanks alone, and runs of blanks give no empty fields.
        std::string line(each.substr(0, each.find('#')));
        std::replace_if(
            line.begin(), line.end(), [](char c) { return c == '\t' || c == '\r'; }, ' ');
        std::vector<std::string_view> fields;
        for (const auto field : split(line, ' ')) {
            if (!field.empty()) fields.push_back(field);
        }
        if (fields.empty() || fields.size() > 2) continue;
        Entry entry;
        entry.host = lower(fields[0]);
        // For "*.okta.com /login*" the host becomes "okta.com" with below set and the path pattern
        // "/login*".
        if (entry.host.starts_with("*.")) {
            entry.below = true;
            entry.host.erase(0, 2);
        }
        if (!is_host_text(entry.host)) continue;
        if (fields.size() == 2) {
            if (fields[1].empty() || fields[1].front() != '/') continue;
            entry.path = std::string(fields[1]);
        }
        providers.entries_.push_back(std::move(entry));
    }
    return providers;
}

bool IdentityProviders::contains(std::string_view address) const {
    const auto host = site_host(address);
    if (!host) return false;
    const std::string text(address);
    const GUriPtr uri(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr));
    if (!uri) return false;
    std::string path = g_uri_get_path(uri.get());
    if (path.empty()) path = "/";
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        // A below entry needs a label in front: "a.okta.com" (10 characters, more than 8 + 1) ends
        // with ".okta.com" and matches, while "okta.com" itself does not.
        const bool host_matches = entry.below ? host->host.size() > entry.host.size() + 1 &&
                                                    host->host.ends_with("." + entry.host)
                                              : host->host == entry.host;
        return host_matches &&
               (entry.path.empty() || g_pattern_match_simple(entry.path.c_str(), path.c_str()));
    });
}

StaysBecause stays_in_app(std::string_view target, std::string_view app_address,
                          const InAppSites& sites) {
    const auto site = site_of(target);
    if (!site) return StaysBecause::No;
    // The first reason found is returned: kept sites, then identity providers when a list is
    // known, then the sign-in check.
    if (std::find(sites.kept.begin(), sites.kept.end(), *site) != sites.kept.end())
        return StaysBecause::KeptSite;
    if (sites.providers != nullptr && sites.providers->contains(target))
        return StaysBecause::IdentityProvider;
    if (comes_back_to(target, app_address, sites.inflate)) return StaysBecause::ComesBack;
    return StaysBecause::No;
}

}  // namespace vantor
