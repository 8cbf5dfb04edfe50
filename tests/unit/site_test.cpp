// Guards where one site ends and another begins: the registrable domain by the
// Public Suffix List decides (private suffixes such as github.io included),
// hosts without one compare whole, the scheme and the port never count, and
// addresses that are no web address belong to no site at all.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "site.h"

namespace vantor {
namespace {

struct SiteCase {
    const char* name;
    std::string a;
    std::string b;
    bool same;
    friend void PrintTo(const SiteCase& c, std::ostream* os) { *os << c.name; }
};

class SameSite : public testing::TestWithParam<SiteCase> {};

TEST_P(SameSite, FollowsTheRegistrableDomain) {
    EXPECT_EQ(same_site(GetParam().a, GetParam().b), GetParam().same);
    EXPECT_EQ(same_site(GetParam().b, GetParam().a), GetParam().same) << "either way round";
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, SameSite,
    testing::Values(
        SiteCase{"SubdomainsUnderACountrySuffix", "https://mail.example.co.uk/inbox",
                 "https://www.example.co.uk/", true},
        SiteCase{"NeighboursUnderACountrySuffix", "https://example.co.uk/", "https://other.co.uk/",
                 false},
        SiteCase{"PrivateSuffixSeparatesUsers", "https://a.github.io/", "https://b.github.io/",
                 false},
        SiteCase{"SameUserOfAPrivateSuffix", "https://a.github.io/x", "https://a.github.io/y",
                 true},
        SiteCase{"SchemeAndPortDoNotCount", "http://app.example.com:8080/",
                 "https://login.example.com/", true},
        SiteCase{"LetterCaseAndTrailingDot", "https://WWW.Example.COM./", "https://example.com/",
                 true},
        SiteCase{"UnicodeAndPunycodeHosts", "https://www.bücher.de/", "https://xn--bcher-kva.de/",
                 true},
        SiteCase{"LookAlikeSuffixIsAnotherSite", "https://example.com/",
                 "https://example.com.evil.net/", false},
        SiteCase{"UserInfoIsNoHost", "https://example.com@evil.net/", "https://example.com/",
                 false},
        SiteCase{"IpAddressComparesWhole", "http://127.0.0.1:8000/", "http://127.0.0.1:9000/",
                 true},
        SiteCase{"IpAddressAndNameDiffer", "http://127.0.0.1:8000/", "http://localhost:8000/",
                 false},
        SiteCase{"NeighbouringIpAddressesDiffer", "http://10.0.0.1/", "http://10.0.0.2/", false},
        SiteCase{"Ipv6Address", "http://[::1]:80/", "http://[::1]:81/", true},
        SiteCase{"SingleLabelHostComparesWhole", "http://intranet/", "http://wiki.intranet/",
                 false},
        SiteCase{"PublicSuffixAloneComparesWhole", "http://co.uk/", "http://example.co.uk/", false},
        SiteCase{"FileAddresses", "file:///srv/app/index.html", "file:///home/me/x.html", true},
        SiteCase{"FileIsNoWebSite", "file:///srv/app/index.html", "http://localhost/", false},
        SiteCase{"MailtoIsNoSite", "mailto:a@example.com", "mailto:a@example.com", false},
        SiteCase{"AboutBlankIsNoSite", "about:blank", "about:blank", false},
        SiteCase{"EmptyIsNoSite", "", "", false},
        SiteCase{"HostlessHttpIsNoSite", "http:///path", "http:///path", false},
        SiteCase{"NulIsNoSite", std::string("https://example.com\0.evil.net/", 30),
                 "https://example.com/", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SiteOf, NamesTheRegistrableDomainInAscii) {
    EXPECT_EQ(site_of("https://a.b.example.co.uk/x?y#z"), "example.co.uk");
    EXPECT_EQ(site_of("https://www.Bücher.de/"), "xn--bcher-kva.de");
    EXPECT_EQ(site_of("http://localhost:1234/"), "localhost");
    EXPECT_EQ(site_of("tel:+441234"), std::nullopt);
}

TEST(SiteHost, SetsTheSiteApartInTheHostAsTheRuleReadsIt) {
    const auto host = [](std::string_view address) {
        const auto found = site_host(address);
        return found ? found->host + " | " + found->site : std::string("none");
    };
    EXPECT_EQ(host("https://Accounts.Example.CO.UK./x"), "accounts.example.co.uk | example.co.uk");
    EXPECT_EQ(host("https://app.example@evil.example:8443/"), "evil.example | evil.example");
    EXPECT_EQ(host("https://аррӏе.com/"), "xn--80ak6aa92e.com | xn--80ak6aa92e.com")
        << "a look-alike in the form that tells it apart";
    EXPECT_EQ(host("http://127.0.0.1:8000/"), "127.0.0.1 | 127.0.0.1");
    EXPECT_EQ(host("https://other.example/login%zz"), "none") << "cannot be judged";
    EXPECT_EQ(host("file:///srv/app/index.html"), "none");
}

TEST(NamedSite, IsTheSiteOfAHostOrAddressTheUserGives) {
    EXPECT_EQ(named_site("Login.Example.ORG"), "example.org");
    EXPECT_EQ(named_site(" https://docs.example.org/a/b "), "example.org");
    EXPECT_EQ(named_site("localhost"), "localhost");
    EXPECT_EQ(named_site("10.1.2.3"), "10.1.2.3");
    EXPECT_EQ(named_site("intranet"), std::nullopt);
    EXPECT_EQ(named_site("mailto:someone@example.org"), std::nullopt);
    EXPECT_EQ(named_site("example .org"), std::nullopt);
    EXPECT_EQ(named_site(""), std::nullopt);
}

}  // namespace
}  // namespace vantor
