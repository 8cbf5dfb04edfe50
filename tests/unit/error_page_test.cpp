// The pages shown in place of a page: what they say, that nothing from the
// address can inject markup, and that only a loadable address becomes a link.
#include <gtest/gtest.h>

#include "error_page.h"

namespace vantor {
namespace {

TEST(ErrorPage, CertificatePageNamesTheHostAndReasonsAndOffersNoWayThrough) {
    // The address carries a literal "<x>" so the test can see whether the page escapes it; the
    // host and the list of reasons are passed separately and shown as given.
    const auto html = certificate_error_page("https://bank.example/<x>", "bank.example",
                                             {"It has expired.", "It was made for another site."});
    EXPECT_NE(html.find("<title>Certificate not trusted</title>"), std::string::npos);
    EXPECT_NE(html.find("<strong>bank.example</strong>"), std::string::npos);
    EXPECT_NE(html.find("<li>It has expired.</li>"), std::string::npos);
    // The address appears only in escaped form, so "<" and ">" from it reach the page as text.
    EXPECT_NE(html.find("https://bank.example/&lt;x&gt;"), std::string::npos);
    // No link of any kind: the certificate page gives the user no way on to the untrusted site.
    EXPECT_EQ(html.find("<a"), std::string::npos);
    EXPECT_EQ(html.find("<x>"), std::string::npos);
}

TEST(ErrorPage, CrashPageLinksOnlyToAddressesThatLoadAPage) {
    const struct {
        const char* address;
        bool link;
    } cases[] = {
        {"https://app.example/inbox?a=1&b=2", true},  {"HTTP://app.example/", true},
        {"file:///srv/app/index.html", true},         {"javascript:alert(1)", false},
        {"data:text/html,<script>x</script>", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const auto html = crash_error_page(c.address);
        EXPECT_NE(html.find("<title>This page stopped working</title>"), std::string::npos);
        // Whether a link appears must match the case: an upper-case "HTTP:" scheme and file: still
        // link, while javascript:, data: and the empty address give no link.
        EXPECT_EQ(html.find("<a ") != std::string::npos, c.link);
        EXPECT_EQ(html.find("<script>"), std::string::npos);
    }
    // Inside the href the "&" of the query becomes "&amp;", so "a=1&b=2" survives as an attribute
    // value.
    EXPECT_NE(crash_error_page("https://app.example/inbox?a=1&b=2")
                  .find("href=\"https://app.example/inbox?a=1&amp;b=2\""),
              std::string::npos);
}

}  // namespace
}  // namespace vantor
