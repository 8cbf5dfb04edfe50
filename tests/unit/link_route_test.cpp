// Guards which navigations leave the program: only a link the user follows to
// another site goes to the system's browser, unless it is a sign-in, a
// provider's page or a kept site, and each redirect after such a link is
// decided again; an address whose site cannot be told is another site; on the
// site a link asking for a new window gets a pop-up; redirects, forms,
// scripts, the windows scripts open and a frame's own links stay; addresses
// the engine cannot show go to their handler only from a link the user
// activated in the page or in a frame of the app's site.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "link_route.h"

namespace vantor {

void PrintTo(Route route, std::ostream* os) {
    static constexpr const char* kNames[] = {"Stay", "SignIn", "Popup", "Outside", "Refuse"};
    *os << kNames[static_cast<int>(route)];
}

namespace {

constexpr std::string_view kApp = "https://app.example.com/";
constexpr std::string_view kPage = "https://app.example.com/inbox";

// How the navigation came about.
enum class How {
    Click,                // the user's click on a link in the page
    ClickNewWindow,       // the same with the middle button, Ctrl or target=_blank
    ScriptClick,          // a script's click on a link, within the user's gesture
    Redirect,             // a redirect after the user's link
    RedirectAfterSignIn,  // the same, once a sign-in was let in
    PageRedirect,         // a redirect of the page's own load
    Script,               // a script's navigation, within the user's gesture (a click, a key)
    ScriptWindow,         // a window a script opens
    Form,                 // a form the user sends
    OtherFrameClick,      // the user's click on a link in a frame of another site
    AppFrameClick,        // ... in a frame of the app's site
    FrameClickToTop,      // ... in a frame of another site, on a link for the whole page
};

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
    n.link = c.how != How::PageRedirect && c.how != How::Script && c.how != How::ScriptWindow &&
             c.how != How::Form;
    n.user_gesture = c.how != How::PageRedirect && c.how != How::ScriptWindow;
    n.redirect =
        c.how == How::Redirect || c.how == How::RedirectAfterSignIn || c.how == How::PageRedirect;
    n.after_sign_in = c.how == How::RedirectAfterSignIn;
    n.new_window = c.how == How::ClickNewWindow || c.how == How::ScriptWindow;
    switch (c.how) {
        case How::Click:
        case How::ClickNewWindow:
            n.activation = LinkActivation{true, kPage, c.how == How::ClickNewWindow};
            break;
        case How::OtherFrameClick:
            n.activation = LinkActivation{false, "https://ads.example.net", false};
            break;
        case How::AppFrameClick:
            n.activation = LinkActivation{false, "https://files.example.com", false};
            break;
        case How::FrameClickToTop:
            n.activation = LinkActivation{false, "https://ads.example.net", true};
            break;
        default:
            break;
    }
    return n;
}

class RouteOfNavigation : public testing::TestWithParam<RouteCase> {};

TEST_P(RouteOfNavigation, LeavesOnlyByTheUsersLink) {
    const auto providers = IdentityProviders::parse("accounts.provider.example\n");
    InAppSites sites;
    sites.kept = {"kept.example"};
    sites.providers = &providers;
    EXPECT_EQ(route(navigation_of(GetParam()), sites), GetParam().expected);
}

constexpr auto kStay = Route::Stay;
constexpr auto kSignIn = Route::SignIn;
constexpr auto kPopup = Route::Popup;
constexpr auto kOutside = Route::Outside;
constexpr auto kRefuse = Route::Refuse;

constexpr std::string_view kSignInPage =
    "https://login.elsewhere.org/authorize?client_id=1&redirect_uri=https%3A%2F%2Fapp.example.com"
    "%2Fcallback";

INSTANTIATE_TEST_SUITE_P(
    Navigations, RouteOfNavigation,
    testing::Values(
        RouteCase{"LinkOnTheSite", kPage, "https://files.example.com/a", How::Click, kStay},
        RouteCase{"LinkToAnotherSite", kPage, "https://elsewhere.org/", How::Click, kOutside},
        RouteCase{"NewWindowLinkOnTheSite", kPage, "https://app.example.com/b", How::ClickNewWindow,
                  kPopup},
        RouteCase{"NewWindowLinkToAnotherSite", kPage, "https://elsewhere.org/",
                  How::ClickNewWindow, kOutside},
        RouteCase{"FormToAnotherSite", kPage, "https://pay.elsewhere.org/", How::Form, kStay},
        RouteCase{"ScriptNavigationToAnotherSite", kPage, "https://elsewhere.org/", How::Script,
                  kStay},
        RouteCase{"ScriptClickOnALinkToAnotherSite", kPage, "https://elsewhere.org/",
                  How::ScriptClick, kOutside},
        RouteCase{"ScriptWindowToAnotherSite", kPage, "https://login.elsewhere.org/",
                  How::ScriptWindow, kStay},
        // Sign-ins and what else the app lets in.
        RouteCase{"SignInThatComesBackToTheApp", kPage, kSignInPage, How::Click, kSignIn},
        RouteCase{"SignInInANewWindow", kPage, kSignInPage, How::ClickNewWindow, kPopup},
        RouteCase{"SignInReachedByARedirect", kPage, kSignInPage, How::Redirect, kSignIn},
        RouteCase{"SameProviderWithoutTheWayBack", kPage,
                  "https://login.elsewhere.org/authorize?client_id=1", How::Click, kOutside},
        RouteCase{"WellKnownProvider", kPage, "https://accounts.provider.example/signin",
                  How::Click, kSignIn},
        RouteCase{"BelowAWellKnownProviderIsAnotherHost", kPage,
                  "https://www.provider.example/signin", How::Click, kOutside},
        RouteCase{"KeptSite", kPage, "https://docs.kept.example/a", How::Click, kSignIn},
        // Redirects after the user's link are decided again, each one.
        RouteCase{"LinkShimOnTheSiteLandingElsewhere", kPage, "https://elsewhere.org/landing",
                  How::Redirect, kOutside},
        RouteCase{"RedirectBackOntoTheSite", kPage, "https://app.example.com/home", How::Redirect,
                  kStay},
        RouteCase{"RedirectOfASignInThatWasLetIn", kPage, "https://sso.corp.example/",
                  How::RedirectAfterSignIn, kStay},
        RouteCase{"RedirectOfThePagesOwnLoad", kPage, "https://login.elsewhere.org/",
                  How::PageRedirect, kStay},
        // An address that cannot be judged is another site, never the app's.
        RouteCase{"AddressWithABrokenEscape", kPage, "https://elsewhere.org/login%zz", How::Click,
                  kOutside},
        RouteCase{"AppsHostWithABrokenEscape", kPage, "https://app.example.com/a%zz", How::Click,
                  kOutside},
        RouteCase{"SignInWithABrokenEscape", kPage,
                  "https://login.elsewhere.org/a%zz?redirect_uri=https://app.example.com/",
                  How::Click, kOutside},
        RouteCase{"UserInfoLookingLikeTheApp", kPage, "https://app.example.com@evil.example/",
                  How::Click, kOutside},
        // Frames: their own links stay in them; a link for the whole page is
        // the page's.
        RouteCase{"FramesOwnLinkToAnotherSite", kPage, "https://ads.example.net/next",
                  How::OtherFrameClick, kStay},
        RouteCase{"FramesLinkForTheWholePage", kPage, "https://ads.example.net/next",
                  How::FrameClickToTop, kOutside},
        // The app sent the user to a sign-in site: its own links stay, and so
        // does the way back.
        RouteCase{"LinkWithinTheSignInSite", "https://login.elsewhere.org/",
                  "https://help.elsewhere.org/", How::Click, kStay},
        RouteCase{"LinkFromTheSignInSiteBackToTheApp", "https://login.elsewhere.org/",
                  "https://app.example.com/", How::Click, kStay},
        RouteCase{"LinkFromTheSignInSiteToAThirdSite", "https://login.elsewhere.org/",
                  "https://third.net/", How::Click, kOutside},
        // Outside programs only on the user's word.
        RouteCase{"MailtoLink", kPage, "mailto:someone@example.com", How::Click, kOutside},
        RouteCase{"TelLinkInCapitals", kPage, "TEL:+441234", How::Click, kOutside},
        RouteCase{"MagnetNewWindowLink", kPage, "magnet:?xt=urn:btih:0", How::ClickNewWindow,
                  kOutside},
        RouteCase{"SchemeLinkInAFrameOfTheAppsSite", kPage, "vnc://desk", How::AppFrameClick,
                  kOutside},
        RouteCase{"SchemeLinkInAFrameOfAnotherSite", kPage, "vnc://desk", How::OtherFrameClick,
                  kRefuse},
        RouteCase{"SchemeByAScriptsClickOnALink", kPage, "ghelp:x", How::ScriptClick, kRefuse},
        RouteCase{"SchemeByScriptAfterAClickOrKey", kPage, "sftp://host/", How::Script, kRefuse},
        RouteCase{"SchemeByRedirect", kPage, "vnc://desk", How::Redirect, kRefuse},
        RouteCase{"MailtoByScriptWithoutTheUser", kPage, "mailto:x@example.com", How::ScriptWindow,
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
    EXPECT_EQ(route(n, {}), Route::Stay);
    n.target = "http://localhost:8000/next";
    EXPECT_EQ(route(n, {}), Route::Outside);
}

}  // namespace
}  // namespace vantor
