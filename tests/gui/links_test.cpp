// Guards what following a link does in the program's window: a link to
// another site (127.0.0.1 and localhost are two sites here) reaches the
// system's browser and the window keeps its page, and so does a link on the
// site that redirects to another site; a link on the site, a form and a
// script's window with an opener stay inside; the middle button, Ctrl and
// target="_blank" open the browser for another site and a pop-up window on
// the site. And while the pointer rests on a link, its address shows at the
// bottom-left of the page.
#include <gtkmm/label.h>

#include "gui_fixture.h"
#include "loopback_server.h"
#include "page_helpers.h"

namespace vantor::test {
namespace {

using namespace std::chrono_literals;

enum class Gesture { Click, MiddleClick, CtrlClick, EnterOnFocusedLink };

struct LinkCase {
    const char* name;
    std::string element;  // the page's one element, id "it"; {other} is the other site
    Gesture gesture;
    std::string opened;             // what reaches the system's browser; empty for nothing
    std::string main_page;          // where the main window ends up; empty: where it started
    std::string popup_page;         // what a pop-up window shows; empty for no pop-up
    bool popup_has_opener = false;  // the pop-up's page has window.opener
    friend void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }
};

std::string with_sites(std::string text, const LoopbackServer& server) {
    for (const auto& [mark, base] :
         {std::pair<std::string, std::string>{"{other}", server.other_site_url("")},
          {"{same}", server.url("")}}) {
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
            text.replace(at, mark.size(), base);
    }
    return text;
}

class FollowingALink : public testing::TestWithParam<LinkCase> {};

TEST_P(FollowingALink, LeavesTheProgramOnlyForAnotherSite) {
    const auto& c = GetParam();
    TempDir dir;
    LoopbackServer server;
    server.serve_page("/", filling_page(with_sites(c.element, server)));
    for (const char* path : {"/next", "/elsewhere", "/landing", "/submitted", "/login"})
        server.serve_page(path, std::string("<title>") + path + "</title>" +
                                    "<script>document.title += window.opener ? ' with opener' : ''"
                                    "</script>");
    server.redirect("/go", server.other_site_url("/landing"));
    store_address(dir, server.url("/"));
    std::vector<std::string> opened;
    auto app = App::create(platform_opening_into(dir, opened));
    const std::string start = server.url("/");
    const std::string expected_opened = with_sites(c.opened, server);
    const std::string expected_main = c.main_page.empty() ? start : with_sites(c.main_page, server);
    const std::string expected_popup = with_sites(c.popup_page, server);
    run_app(app, [&] {
        Gtk::Window* window = wait_for_page({.uri = start});
        ASSERT_NE(window, nullptr);
        Gtk::Widget* view = &view_widget(*window);
        switch (c.gesture) {
            case Gesture::Click:
                pointer_at(*view, 200, 150, "click 1");
                break;
            case Gesture::MiddleClick:
                pointer_at(*view, 200, 150, "click 2");
                break;
            case Gesture::CtrlClick:
                pointer_at(*view, 200, 150, "keydown ctrl click 1 keyup ctrl");
                break;
            case Gesture::EnterOnFocusedLink:
                run_script(find_web_view(*window), "document.getElementById('it').focus()");
                press("Return");
                break;
        }
        // What happened first: the browser, a pop-up, or the main window moved.
        ASSERT_TRUE(wait_until([&] {
            return !opened.empty() || find_window("popup-window") != nullptr ||
                   page_uri(*window) != start;
        })) << "the link led nowhere";
        Gtk::Window* popup = nullptr;
        if (!expected_popup.empty()) {
            popup = wait_for_window("popup-window");
            ASSERT_NE(popup, nullptr);
            EXPECT_TRUE(wait_until([&] { return page_uri(*popup) == expected_popup; }))
                << page_uri(*popup);
            if (c.popup_has_opener) {
                EXPECT_TRUE(wait_until([&] { return page_title(*popup) == "/login with opener"; }))
                    << page_title(*popup);
            }
        }
        EXPECT_TRUE(wait_until([&] {
            return page_uri(*window) == expected_main &&
                   !webkit_web_view_is_loading(find_web_view(*window));
        })) << page_uri(*window);
        // Time for anything else the click might have led to.
        spin(500ms);
        EXPECT_EQ(page_uri(*window), expected_main) << "the main window's page";
        if (expected_popup.empty()) {
            EXPECT_EQ(find_window("popup-window"), nullptr);
        }
        EXPECT_EQ(opened, expected_opened.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{expected_opened});
        if (!expected_opened.empty()) {
            EXPECT_FALSE(server.was_requested("/elsewhere")) << "the program never loads it";
            EXPECT_FALSE(server.was_requested("/landing")) << "the program never loads it";
        }
    });
}

INSTANTIATE_TEST_SUITE_P(
    Links, FollowingALink,
    testing::Values(
        LinkCase{"ClickToAnotherSite", R"(<a id=it href="{other}/elsewhere">away</a>)",
                 Gesture::Click, "{other}/elsewhere", "", ""},
        LinkCase{"EnterOnALinkToAnotherSite", R"(<a id=it href="{other}/elsewhere">away</a>)",
                 Gesture::EnterOnFocusedLink, "{other}/elsewhere", "", ""},
        LinkCase{"ClickOnTheSite", R"(<a id=it href="/next">next</a>)", Gesture::Click, "",
                 "{same}/next", ""},
        LinkCase{"ClickOnARedirectToAnotherSite", R"(<a id=it href="/go">go</a>)", Gesture::Click,
                 "{other}/landing", "", ""},
        LinkCase{"FormPostToAnotherSite",
                 R"(<form method=post action="{other}/submitted"><input type=hidden name=a value=1>
                    <button id=it>send</button></form>)",
                 Gesture::Click, "", "{other}/submitted", ""},
        LinkCase{
            "ScriptWindowToAnotherSiteKeepsItsOpener",
            R"html(<button id=it onclick="window.open('{other}/login', 'signin', 'width=400,height=300')">sign in</button>)html",
            Gesture::Click, "", "", "{other}/login", true},
        LinkCase{"MiddleClickToAnotherSite", R"(<a id=it href="{other}/elsewhere">away</a>)",
                 Gesture::MiddleClick, "{other}/elsewhere", "", ""},
        LinkCase{"MiddleClickOnTheSite", R"(<a id=it href="/next">next</a>)", Gesture::MiddleClick,
                 "", "", "{same}/next"},
        LinkCase{"CtrlClickToAnotherSite", R"(<a id=it href="{other}/elsewhere">away</a>)",
                 Gesture::CtrlClick, "{other}/elsewhere", "", ""},
        LinkCase{"NewWindowLinkToAnotherSite",
                 R"(<a id=it target=_blank href="{other}/elsewhere">away</a>)", Gesture::Click,
                 "{other}/elsewhere", "", ""},
        LinkCase{"NewWindowLinkOnTheSite", R"(<a id=it target=_blank href="/next">next</a>)",
                 Gesture::Click, "", "", "{same}/next"}),
    [](const auto& info) { return std::string(info.param.name); });

// The app's own site is the one of its address, not of the page it shows: an
// address that leads to a sign-in page on another site, whose link goes back
// to the app's site, keeps the user in the window.
TEST(FollowingALinkBack, ToTheAppsSiteFromAnotherSitesPageStaysInside) {
    TempDir dir;
    LoopbackServer server;
    server.redirect("/", server.other_site_url("/signin"));
    server.serve_page(
        "/signin",
        filling_page(with_sites(R"(<a id=it href="{same}/next">back to the app</a>)", server)));
    server.serve_page("/next", "<title>next</title>");
    store_address(dir, server.url("/"));
    std::vector<std::string> opened;
    auto app = App::create(platform_opening_into(dir, opened));
    run_app(app, [&] {
        Gtk::Window* window = wait_for_page({.uri = server.other_site_url("/signin")});
        ASSERT_NE(window, nullptr);
        pointer_at(view_widget(*window), 200, 150, "click 1");
        EXPECT_TRUE(wait_until(
            [&] { return !opened.empty() || page_uri(*window) == server.url("/next"); }));
        EXPECT_EQ(page_uri(*window), server.url("/next"));
        EXPECT_EQ(opened, std::vector<std::string>{});
    });
}

TEST(LinkOverlay, ShowsTheAddressUnderThePointerAndNothingElsewhere) {
    TempDir dir;
    LoopbackServer server;
    const std::string link = server.other_site_url("/a/long/path?q=1");
    server.serve_page("/",
                      "<!doctype html><title>start</title><style>body{margin:0}"
                      "a{display:block;height:200px;background:#cde}</style>"
                      "<a href=\"" +
                          link + "\">a link</a><p style=\"height:300px\">text");
    store_address(dir, server.url("/"));
    auto app = App::create(test_platform(dir, "Portal"));
    run_app(app, [&] {
        Gtk::Window* window = wait_for_page({.uri = server.url("/")});
        ASSERT_NE(window, nullptr);
        Gtk::Widget* view = &view_widget(*window);
        pointer_at(*view, 100, 100, "");
        // Read as a screen reader would: the box's accessible name is the address.
        ASSERT_TRUE(
            wait_until([&] { return find_accessible<Gtk::Label>(*window, link) != nullptr; }));
        auto* shown = find_accessible<Gtk::Label>(*window, link);
        EXPECT_TRUE(shown->get_visible());
        EXPECT_EQ(shown->get_name(), "link-preview");
        // It sits at the page's bottom-left corner (within the pixel of its border).
        int x = 0, y = 0;
        ASSERT_TRUE(shown->translate_coordinates(*view, 0, 0, x, y));
        EXPECT_LE(std::abs(x), 1);
        EXPECT_LE(std::abs(y + shown->get_allocated_height() - view->get_allocated_height()), 1);

        pointer_at(*view, 100, 350, "");
        EXPECT_TRUE(wait_until([&] { return !shown->get_visible(); }))
            << "off the link, nothing shows";
    });
}

}  // namespace
}  // namespace vantor::test
