// Guards which navigations leave the program: only a link the user follows to
// another site goes to the system's browser; on the site a link asking for a
// new window gets a pop-up; redirects, forms, scripts and the windows scripts
// open stay; addresses the engine cannot show go to their handler only at the
// user's gesture.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "link_route.h"

namespace vantor {

void PrintTo(Route route, std::ostream* os) {
    static constexpr const char* kNames[] = {"Stay", "Popup", "Outside", "Refuse"};
    *os << kNames[static_cast<int>(route)];
}

namespace {

constexpr std::string_view kApp = "https://app.example.com/";
constexpr std::string_view kPage = "https://app.example.com/inbox";

// How the navigation came about.
enum class How { Click, ClickNewWindow, ScriptClick, Redirect, Script, ScriptWindow, Form };

struct RouteCase {
    const char* name;
    std::string_view page;
    std::string_view target;
    How how;
    Route expected;
    friend void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }
};

Navigation navigation_of(const RouteCase& c) {
    Navigation n;
    n.app_address = kApp;
    n.page_address = c.page;
    n.target = c.target;
    n.link = c.how == How::Click || c.how == How::ClickNewWindow || c.how == How::ScriptClick ||
             c.how == How::Redirect;
    n.user_gesture = c.how == How::Click || c.how == How::ClickNewWindow || c.how == How::Redirect;
    n.redirect = c.how == How::Redirect;
    n.new_window = c.how == How::ClickNewWindow || c.how == How::ScriptWindow;
    return n;
}

class RouteOfNavigation : public testing::TestWithParam<RouteCase> {};

TEST_P(RouteOfNavigation, LeavesOnlyByTheUsersLink) {
    EXPECT_EQ(route(navigation_of(GetParam())), GetParam().expected);
}

constexpr auto kStay = Route::Stay;
constexpr auto kPopup = Route::Popup;
constexpr auto kOutside = Route::Outside;
constexpr auto kRefuse = Route::Refuse;

INSTANTIATE_TEST_SUITE_P(
    Navigations, RouteOfNavigation,
    testing::Values(
        RouteCase{"LinkOnTheSite", kPage, "https://files.example.com/a", How::Click, kStay},
        RouteCase{"LinkToAnotherSite", kPage, "https://elsewhere.org/", How::Click, kOutside},
        RouteCase{"NewWindowLinkOnTheSite", kPage, "https://app.example.com/b", How::ClickNewWindow,
                  kPopup},
        RouteCase{"NewWindowLinkToAnotherSite", kPage, "https://elsewhere.org/",
                  How::ClickNewWindow, kOutside},
        RouteCase{"RedirectToAnotherSite", kPage, "https://login.elsewhere.org/", How::Redirect,
                  kStay},
        RouteCase{"FormToAnotherSite", kPage, "https://pay.elsewhere.org/", How::Form, kStay},
        RouteCase{"ScriptNavigationToAnotherSite", kPage, "https://elsewhere.org/", How::Script,
                  kStay},
        RouteCase{"ScriptClickOnALinkToAnotherSite", kPage, "https://elsewhere.org/",
                  How::ScriptClick, kStay},
        RouteCase{"ScriptWindowToAnotherSite", kPage, "https://login.elsewhere.org/",
                  How::ScriptWindow, kStay},
        // The app sent the user to a sign-in site: its own links stay, and so
        // does the way back.
        RouteCase{"LinkWithinTheSignInSite", "https://login.elsewhere.org/",
                  "https://help.elsewhere.org/", How::Click, kStay},
        RouteCase{"LinkFromTheSignInSiteBackToTheApp", "https://login.elsewhere.org/",
                  "https://app.example.com/", How::Click, kStay},
        RouteCase{"LinkFromTheSignInSiteToAThirdSite", "https://login.elsewhere.org/",
                  "https://third.net/", How::Click, kOutside},
        RouteCase{"MailtoLink", kPage, "mailto:someone@example.com", How::Click, kOutside},
        RouteCase{"TelLinkInCapitals", kPage, "TEL:+441234", How::Click, kOutside},
        RouteCase{"MagnetNewWindowLink", kPage, "magnet:?xt=urn:btih:0", How::ClickNewWindow,
                  kOutside},
        RouteCase{"MailtoByScriptWithoutTheUser", kPage, "mailto:x@example.com", How::Script,
                  kRefuse},
        RouteCase{"FragmentLinkOnThePage", kPage, "https://app.example.com/inbox#top", How::Click,
                  kStay},
        RouteCase{"AboutBlankLink", kPage, "about:blank", How::Click, kStay},
        RouteCase{"BlobLinkInANewWindow", kPage, "blob:https://app.example.com/1",
                  How::ClickNewWindow, kPopup},
        RouteCase{"LocalFileFromTheWeb", kPage, "file:///etc/passwd", How::Click, kRefuse},
        RouteCase{"LocalFileFromALocalApp", "file:///srv/app/index.html",
                  "file:///srv/app/two.html", How::Click, kStay},
        RouteCase{"LinkFromABlankPageToAnotherSite", "about:blank", "https://example.org/",
                  How::Click, kOutside}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RouteOfNavigation, WithoutAnAppAddressThePageDecides) {
    Navigation n;
    n.page_address = "http://127.0.0.1:8000/";
    n.link = n.user_gesture = true;
    n.target = "http://127.0.0.1:8000/next";
    EXPECT_EQ(route(n), Route::Stay);
    n.target = "http://localhost:8000/next";
    EXPECT_EQ(route(n), Route::Outside);
}

}  // namespace
}  // namespace vantor
