// Guards when a page of another site belongs in the app's window: a sign-in
// address that names the app's site as where to come back to (in any query
// or fragment parameter, encoded once or more, inside a further sign-in's
// address, or as the consumer of a SAML request, deflated or not), and never
// an address on another site, a look-alike, a relative path or an address
// that does not parse; the list of identity providers by host, by every host
// below a domain and by path, as installed with the program; and raw DEFLATE
// data inflating within its limit.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "gobject_ptr.h"
#include "inflate.h"
#include "sign_in.h"

namespace vantor {
namespace {

constexpr std::string_view kApp = "https://app.example.com/";

// Produces raw DEFLATE with no zlib or gzip header, at level 9, in one call. INPUT_AT_END makes
// the compressor flush and finish, and the output buffer is 1024 bytes larger than the input so
// that one call can hold all of it.
std::string deflate_raw(const std::string& bytes) {
    const GObjectPtr<GZlibCompressor> compressor(
        g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_RAW, 9));
    std::string out(bytes.size() + 1024, '\0');
    gsize read = 0, written = 0;
    const auto result =
        g_converter_convert(G_CONVERTER(compressor.get()), bytes.data(), bytes.size(), out.data(),
                            out.size(), G_CONVERTER_INPUT_AT_END, &read, &written, nullptr);
    EXPECT_EQ(result, G_CONVERTER_FINISHED);
    out.resize(written);
    return out;
}

// Standard base64, whose +, / and = must be escaped before they can go into a query.
std::string base64(const std::string& bytes) {
    const GText text(g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()));
    return text.get();
}

// With no reserved characters allowed and UTF-8 not allowed, every character other than the
// unreserved ones is percent-escaped, so / becomes %2F.
std::string query_escaped(const std::string& value) {
    const GText text(g_uri_escape_string(value.c_str(), nullptr, false));
    return text.get();
}

// The consumer is spliced into the attribute as it is, with no XML escaping, so a caller that
// needs an ampersand passes &amp; itself.
std::string authn_request(const std::string& consumer) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>)"
           R"(<samlp:AuthnRequest xmlns:samlp="urn:oasis:names:tc:SAML:2.0:protocol" ID="_1")"
           R"( Version="2.0" AssertionConsumerServiceURL=")" +
           consumer +
           R"("><saml:Issuer xmlns:saml="urn:oasis:names:tc:SAML:2.0:assertion">)"
           "app</saml:Issuer></samlp:AuthnRequest>";
}

// A SAML request as the redirect binding sends it: deflated, base64, escaped.
std::string saml_redirect(const std::string& consumer) {
    // RelayState follows the request, so SAMLRequest is not the last parameter.
    return "https://sso.idp.example/saml?SAMLRequest=" +
           query_escaped(base64(deflate_raw(authn_request(consumer)))) + "&RelayState=abc";
}

struct ComingBackCase {
    const char* name;
    std::string address;
    bool comes_back;
    // Makes test output name the case instead of dumping the bytes of the struct.
    friend void PrintTo(const ComingBackCase& c, std::ostream* os) { *os << c.name; }
};

class ComingBack : public testing::TestWithParam<ComingBackCase> {};

TEST_P(ComingBack, ToTheAppsSiteOnly) {
    // comes_back_to gets inflating as a callable, and this one stops at 1 << 16, that is 65,536,
    // output bytes.
    const Inflate inflate = [](std::string_view bytes) { return inflate_raw(bytes, 1 << 16); };
    EXPECT_EQ(comes_back_to(GetParam().address, kApp, inflate), GetParam().comes_back);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ComingBack,
    testing::Values(
        ComingBackCase{"RedirectUriEncoded",
                       "https://idp.example/auth?client_id=7&redirect_uri=https%3A%2F%2Fapp."
                       "example.com%2Fcallback",
                       true},
        ComingBackCase{"ReturnToAsItStands",
                       "https://idp.example/login?return_to=https://app.example.com/x", true},
        ComingBackCase{"AnotherHostOfTheAppsSite",
                       "https://idp.example/login?next=https%3A%2F%2Fwww.example.com%2F", true},
        ComingBackCase{"AnyParameterName",
                       "https://idp.example/cas/login?service=https%3A%2F%2Fapp.example.com%2F",
                       true},
        ComingBackCase{"InTheFragment",
                       "https://idp.example/#/login?callback=https%3A%2F%2Fapp.example.com%2F",
                       true},
        ComingBackCase{"EncodedTwice",
                       "https://idp.example/?continue=https%253A%252F%252Fapp.example.com%252F",
                       true},
        ComingBackCase{"InsideAFurtherSignIn",
                       "https://accounts.idp.example/signin?continue=https%3A%2F%2Faccounts.idp."
                       "example%2Fconsent%3Fredirect_uri%3Dhttps%253A%252F%252Fapp.example.com",
                       true},
        ComingBackCase{"UpperCaseSchemeAndHost",
                       "https://idp.example/?next=HTTPS%3A%2F%2FAPP.EXAMPLE.COM%2F", true},
        ComingBackCase{"SamlRedirectBinding", saml_redirect("https://app.example.com/saml/acs"),
                       true},
        ComingBackCase{"SamlNotDeflated",
                       "https://sso.idp.example/saml?SAMLRequest=" +
                           query_escaped(base64(authn_request("https://app.example.com/acs"))),
                       true},
        ComingBackCase{"SamlWithEscapedEntities",
                       saml_redirect("https://app.example.com/acs?a=1&amp;b=2"), true},
        ComingBackCase{"SamlForAnotherSite", saml_redirect("https://evil.example/acs"), false},
        ComingBackCase{"SamlLeftUnescaped",
                       "https://sso.idp.example/saml?SAMLRequest=" +
                           base64(deflate_raw(authn_request("https://app.example.com/acs"))),
                       true},
        ComingBackCase{"SamlThatIsNoBase64", "https://sso.idp.example/saml?SAMLRequest=%25%25",
                       false},
        ComingBackCase{"SamlThatIsNoXml",
                       "https://sso.idp.example/saml?SAMLRequest=" +
                           query_escaped(base64(deflate_raw("https://app.example.com/ no xml"))),
                       false},
        ComingBackCase{"ReturnToAnotherSite",
                       "https://idp.example/auth?redirect_uri=https%3A%2F%2Fevil.example%2F",
                       false},
        ComingBackCase{"ReturnToALookAlike",
                       "https://idp.example/auth?redirect_uri=https://app.example.com.evil.net/",
                       false},
        ComingBackCase{"ReturnToUserInfoLookingLikeTheApp",
                       "https://idp.example/auth?redirect_uri=https://app.example.com@evil.net/",
                       false},
        ComingBackCase{"ReturnToAPathOnly", "https://idp.example/login?next=%2Fdashboard", false},
        ComingBackCase{"AppOnlyInTheParameterName",
                       "https://idp.example/login?https%3A%2F%2Fapp.example.com%2F=1", false},
        ComingBackCase{"AppOnlyInThePath", "https://idp.example/app.example.com/login", false},
        ComingBackCase{"NoParameters", "https://idp.example/login", false},
        ComingBackCase{"AddressThatDoesNotParse",
                       "https://idp.example/a%zz?redirect_uri=https://app.example.com/", false}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty inflate callable is enough for an address without a SAML request. With an empty site or
// a mailto address as the app, no address comes back.
TEST(ComingBack, NeverForAnAppOfNoSite) {
    const std::string address = "https://idp.example/?next=https%3A%2F%2Fapp.example.com%2F";
    EXPECT_TRUE(comes_back_to(address, kApp, {}));
    EXPECT_FALSE(comes_back_to(address, "", {}));
    EXPECT_FALSE(comes_back_to(address, "mailto:me@app.example.com", {}));
}

struct ProviderCase {
    const char* name;
    std::string address;
    bool listed;
    friend void PrintTo(const ProviderCase& c, std::ostream* os) { *os << c.name; }
};

class ListedProvider : public testing::TestWithParam<ProviderCase> {};

// The list text mixes comment lines, leading blanks, a trailing # comment, a tab before a path
// pattern and a CRLF ending. Five lines are dropped: a host with blanks inside, a path without a
// leading slash, a bare *. and a host with an underscore.
TEST_P(ListedProvider, MatchesByHostDomainAndPath) {
    const auto providers = IdentityProviders::parse(
        "# providers\n"
        "accounts.google.com\n"
        "  *.okta.com   # every tenant\n"
        "github.com\t/login*\r\n"
        "bad host here\n"
        "example.com no-slash\n"
        "*.\n"
        "under_score.example\n");
    // Three entries survive: accounts.google.com, *.okta.com, and github.com with /login*.
    EXPECT_EQ(providers.size(), 3u);
    EXPECT_EQ(providers.contains(GetParam().address), GetParam().listed);
}

// A host matches in any case and with a trailing dot. *.okta.com takes hosts below okta.com but
// not okta.com itself, and /login* matches /login/oauth/authorize but no other path on github.com.
// The host bad occurs only in the dropped line "bad host here", so it is not listed.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ListedProvider,
    testing::Values(
        ProviderCase{"ExactHost", "https://accounts.google.com/o/oauth2/auth", true},
        ProviderCase{"ExactHostInCapitalsWithADot", "https://ACCOUNTS.google.com./", true},
        ProviderCase{"OtherHostOfTheSameSite", "https://www.google.com/search?q=x", false},
        ProviderCase{"TenantBelowADomain", "http://company.okta.com/login", true},
        ProviderCase{"TheDomainItself", "https://okta.com/", false},
        ProviderCase{"LookAlikeDomain", "https://evil-okta.com/", false},
        ProviderCase{"DomainInsideAnother", "https://company.okta.com.evil.net/", false},
        ProviderCase{"UserInfoLookingLikeAProvider", "https://accounts.google.com@evil.net/",
                     false},
        ProviderCase{"MatchingPath", "https://github.com/login/oauth/authorize?client_id=1", true},
        ProviderCase{"OtherPath", "https://github.com/someone/project", false},
        ProviderCase{"NoWebAddress", "mailto:accounts.google.com", false},
        ProviderCase{"AddressThatDoesNotParse", "https://accounts.google.com/%zz", false},
        ProviderCase{"CommentedOutLine", "https://bad/", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListedProvider, TheInstalledListNamesTheWellKnownOnes) {
    // Reads data/identity-providers under VANTOR_SOURCE_DIR.
    const GText path(g_build_filename(VANTOR_SOURCE_DIR, "data", "identity-providers", nullptr));
    gchar* text = nullptr;
    ASSERT_TRUE(g_file_get_contents(path.get(), &text, nullptr, nullptr));
    const auto providers = IdentityProviders::parse(text);
    // The text is freed right after parse, so the parsed list has to keep its own copies rather
    // than point into it.
    g_free(text);
    for (const char* address : {
             "https://accounts.google.com/o/oauth2/v2/auth",
             "https://login.microsoftonline.com/common/oauth2/v2.0/authorize",
             "https://appleid.apple.com/auth/authorize",
             "https://github.com/login/oauth/authorize",
             "https://gitlab.com/oauth/authorize",
             "https://acme.okta.com/app/x/sso/saml",
             "https://acme.eu.auth0.com/authorize",
             "https://acme.onelogin.com/trust/saml2",
             "https://api-1234.duosecurity.com/frame",
             "https://auth.pingone.com/env/as/authorize",
             "https://acme.auth.eu-west-1.amazoncognito.com/login",
             "https://login.salesforce.com/services/oauth2/authorize",
             "https://www.facebook.com/v19.0/dialog/oauth?client_id=1",
         }) {
        EXPECT_TRUE(providers.contains(address)) << address;
    }
    for (const char* address : {
             "https://www.google.com/",
             "https://github.com/acme/project",
             "https://gitlab.com/acme/project",
             "https://okta.com/",
             "https://www.facebook.com/someone",
             "https://salesforce.com/",
         }) {
        EXPECT_FALSE(providers.contains(address)) << address;
    }
}

// 100000 repeated a characters deflate to a short stream that expands back to exactly 100000
// bytes.
TEST(InflateRaw, GivesTheBytesWithinTheLimitAndNothingElse) {
    const std::string text(100000, 'a');
    const auto deflated = deflate_raw(text);
    EXPECT_EQ(inflate_raw(deflated, text.size()), text);
    // The limit is inclusive: 100000 is allowed, while 99999 refuses the whole result rather than
    // returning a cut-down string.
    EXPECT_EQ(inflate_raw(deflated, text.size() - 1), std::nullopt) << "more than allowed";
    EXPECT_EQ(inflate_raw(deflated.substr(0, deflated.size() / 2), text.size()), std::nullopt)
        << "cut short";
    EXPECT_EQ(inflate_raw("\xff\xfe\xfd not deflate", 1000), std::nullopt);
    // An empty stream with a limit of 0 yields an empty string, not nullopt, so zero output is not
    // a failure.
    EXPECT_EQ(inflate_raw(deflate_raw(""), 0), std::string());
}

}  // namespace
}  // namespace vantor
