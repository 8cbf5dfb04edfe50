// Guards what an address means: a stored address keeps the letter case of its
// path, query and fragment, and the main window loads an address the way a
// browser's address bar reads it, or shows the welcome page.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "address.h"

namespace vantor {

void PrintTo(const Target& target, std::ostream* os) {
    *os << (target.kind == Target::Kind::Uri ? "Uri(" : "Welcome(") << target.uri << ")";
}

namespace {

struct LowerCase {
    const char* name;
    std::string address;
    std::string expected;
    friend void PrintTo(const LowerCase& c, std::ostream* os) { *os << c.name; }
};

class LowerSchemeAndHost : public testing::TestWithParam<LowerCase> {};

TEST_P(LowerSchemeAndHost, KeepsTheCaseOfEverythingElse) {
    EXPECT_EQ(lower_scheme_and_host(GetParam().address), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, LowerSchemeAndHost,
    testing::Values(
        LowerCase{"FullAddress", "HTTPS://Intranet.Example.COM/Path/Index.HTML?Q=A#Frag",
                  "https://intranet.example.com/Path/Index.HTML?Q=A#Frag"},
        LowerCase{"NoPath", "HTTP://EXAMPLE.com", "http://example.com"},
        LowerCase{"UserAndPortKept", "HTTP://User:PassWord@Host.Example.COM:8080/X",
                  "http://User:PassWord@host.example.com:8080/X"},
        LowerCase{"FileAddressHasNoHost", "FILE:///SRV/Portal/Index.html",
                  "file:///SRV/Portal/Index.html"},
        LowerCase{"SchemeWithoutAuthority", "MAILTO:Someone@Example.COM",
                  "mailto:Someone@Example.COM"},
        LowerCase{"NonAsciiHost", "HTTPS://Bücher.DE/Straße", "https://bücher.de/Straße"},
        LowerCase{"NoSchemeHostThenPath", "Intranet.Example.COM/Reports?Year=A",
                  "intranet.example.com/Reports?Year=A"},
        LowerCase{"NoSchemeHostThenQuery", "Example.COM?Q=UP", "example.com?Q=UP"},
        LowerCase{"NoSchemeHostThenFragment", "Example.COM#Top", "example.com#Top"},
        LowerCase{"HostWithPortIsNoScheme", "Host:8080/Path", "host:8080/Path"},
        LowerCase{"NoSchemeUserKept", "Me@Host.COM/X", "Me@host.com/X"},
        LowerCase{"LaunchNameAlone", "Portal", "portal"}, LowerCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct ResolveCase {
    const char* name;
    std::string address;
    Target expected;
    friend void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.name; }
};

class ResolveAddress : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveAddress, GivesWhatTheMainWindowShows) {
    const auto target = resolve_address(GetParam().address);
    EXPECT_EQ(target.kind, GetParam().expected.kind) << testing::PrintToString(target);
    EXPECT_EQ(target.uri, GetParam().expected.uri);
}

constexpr auto kUri = Target::Kind::Uri;
constexpr auto kWelcome = Target::Kind::Welcome;

INSTANTIATE_TEST_SUITE_P(
    Addresses, ResolveAddress,
    testing::Values(
        // With a scheme: loaded as it stands, blanks and capitals included.
        ResolveCase{"HttpsAsIs", "https://example.com/a b", {kUri, "https://example.com/a b"}},
        ResolveCase{"CapitalSchemeAsIs", "HTTP://Example.com", {kUri, "HTTP://Example.com"}},
        ResolveCase{
            "FileAsIs", "file:///srv/portal/index.html", {kUri, "file:///srv/portal/index.html"}},
        ResolveCase{"AboutAsIs", "about:blank", {kUri, "about:blank"}},
        // A host name: over HTTPS, with "/" when nothing follows the host.
        ResolveCase{"HostName", "example.com", {kUri, "https://example.com/"}},
        ResolveCase{
            "HostNameLaunchName", "intranet.example.com", {kUri, "https://intranet.example.com/"}},
        ResolveCase{"HostWithPath", "example.com/Path", {kUri, "https://example.com/Path"}},
        ResolveCase{"HostWithPort", "example.com:8080", {kUri, "https://example.com:8080/"}},
        ResolveCase{
            "HostWithPortAndPath", "example.com:8080/app", {kUri, "https://example.com:8080/app"}},
        ResolveCase{"HostWithQuery", "example.com?q=1", {kUri, "https://example.com?q=1"}},
        ResolveCase{"HostWithFragment", "example.com#top", {kUri, "https://example.com#top"}},
        ResolveCase{"IpAddressWithPort", "192.168.1.10:8080", {kUri, "https://192.168.1.10:8080/"}},
        // localhost: over plain HTTP.
        ResolveCase{"Localhost", "localhost", {kUri, "http://localhost/"}},
        ResolveCase{"LocalhostWithPort", "localhost:3000", {kUri, "http://localhost:3000/"}},
        ResolveCase{
            "LocalhostWithPath", "localhost:3000/app?x=1", {kUri, "http://localhost:3000/app?x=1"}},
        ResolveCase{"LocalhostCapitals", "LocalHost/", {kUri, "http://LocalHost/"}},
        // Anything else: the welcome page.
        ResolveCase{"Empty", "", {kWelcome, ""}},
        ResolveCase{"LaunchNameWithoutDot", "Portal", {kWelcome, ""}},
        ResolveCase{"HostWithPortWithoutDot", "host:8080", {kWelcome, ""}},
        ResolveCase{"LongerThanLocalhost", "localhostx", {kWelcome, ""}},
        ResolveCase{"InnerBlank", "my site.example", {kWelcome, ""}},
        // Blanks around the address are trimmed, as a browser's address bar does.
        ResolveCase{"LeadingBlank", " example.com", {kUri, "https://example.com/"}},
        ResolveCase{"TrailingTab", "example.com\t", {kUri, "https://example.com/"}},
        ResolveCase{"BlanksAroundAnAddressWithScheme",
                    "  https://example.org/ ",
                    {kUri, "https://example.org/"}},
        ResolveCase{"BlanksAroundLocalhost", " localhost:3000\t", {kUri, "http://localhost:3000/"}},
        ResolveCase{"OnlyBlanks", " \t ", {kWelcome, ""}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantor
