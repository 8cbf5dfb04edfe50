// Guards what reaches the desktop's programs for addresses the engine cannot
// show (vnc:, mailto:, ghelp:, sftp:): only a link the user activated in the
// page itself or in a frame of the app's site, never a script after a click,
// a key typed into a field or a link in another site's frame; the window asks
// first, naming the program the desktop would use (a stand-in desktop entry
// here), and an answer given for always is kept in the launch name's settings
// and asked no more.
#include <gtkmm/checkbutton.h>

#include "gui_fixture.h"
#include "loopback_server.h"
#include "page_helpers.h"
#include "windows/open_with_bar.h"

namespace vantor::test {
namespace {

using namespace std::chrono_literals;

// Where each part of the page is, to click it.
struct Spot {
    int x, y;
};
constexpr Spot kLink{100, 60};             // <a href="vnc://desk">
constexpr Spot kScriptedBox{400, 60};      // a box whose click handler goes to ghelp:
constexpr Spot kField{700, 60};            // a field whose keys go to sftp:
constexpr Spot kOtherSiteFrame{100, 260};  // a frame of another site with a vnc: link
constexpr Spot kAppFrame{400, 260};        // a frame of the app's site with a mailto: link

TEST(OutsidePrograms, OnlyOnTheUsersWordAndAskedOncePerScheme) {
    if (ran_in_own_process()) return;  // the desktop's applications are read once
    TempDir dir;
    // The desktop's program for these schemes.
    const std::string applications = dir.file("xdg-data/applications");
    g_mkdir_with_parents(applications.c_str(), 0700);
    write_file(applications + "/remote-viewer-standin.desktop",
               "[Desktop Entry]\nType=Application\nName=Remote Viewer\nExec=true %u\n"
               "MimeType=x-scheme-handler/vnc;x-scheme-handler/mailto;x-scheme-handler/ghelp;"
               "x-scheme-handler/sftp;\n");
    // Its default, whatever the system's own programs are.
    g_mkdir_with_parents(dir.file("xdg-config").c_str(), 0700);
    write_file(dir.file("xdg-config/mimeapps.list"),
               "[Default Applications]\nx-scheme-handler/vnc=remote-viewer-standin.desktop\n"
               "x-scheme-handler/mailto=remote-viewer-standin.desktop\n");
    g_setenv("XDG_DATA_HOME", dir.file("xdg-data").c_str(), true);
    g_setenv("XDG_CONFIG_HOME", dir.file("xdg-config").c_str(), true);

    LoopbackServer server;
    const std::string app = server.url_on("app.localhost", "/");
    // A box of the page at left, top.
    const auto box = [](int left, int top) {
        return "position:fixed;width:280px;height:180px;margin:0;border:0;left:" +
               std::to_string(left) + "px;top:" + std::to_string(top) + "px";
    };
    std::string page = "<!doctype html><title>page</title><style>body{margin:0}</style>";
    page += "<a href='vnc://desk' style='" + box(0, 0) + "'>vnc</a>";
    page += "<div onclick=\"location = 'ghelp:help'\" style='" + box(300, 0) + "'>box</div>";
    page += "<input onkeydown=\"location = 'sftp://host/'\" style='" + box(600, 0) + "'>";
    page += "<iframe src='" + server.url_on("other.localhost", "/frame?vnc://framed") +
            "' style='" + box(0, 200) + "'></iframe>";
    page += "<iframe src='" + server.url_on("app.localhost", "/frame?mailto:me@example.com") +
            "' style='" + box(300, 200) + "'></iframe>";
    // Titled "framed" once both frames have loaded.
    page +=
        "<script>let loaded = 0; addEventListener('message', () => {"
        " if (++loaded == 2) document.title = 'framed'; })</script>";
    server.serve_page("/", page);
    server.serve_page("/frame",
                      "<!doctype html><style>html,body,a{margin:0;height:100%;display:block}"
                      "</style><a id=it>link</a><script>document.getElementById('it').href = "
                      "decodeURIComponent(location.search.slice(1));"
                      "addEventListener('load', () => parent.postMessage('loaded', '*'))"
                      "</script>");
    store_address(dir, app);
    std::vector<std::string> opened;
    std::vector<std::string> asked;
    run_app(App::create(platform_opening_into(dir, opened)), [&] {
        auto* window = wait_for_page({.uri = app});
        ASSERT_NE(window, nullptr);
        window->navigation_policy().signal_question_changed().connect([&] {
            if (const auto& question = window->navigation_policy().question())
                asked.push_back(question->uri);
        });
        auto& bar = window->navigation_bars().open_with_bar();
        ASSERT_TRUE(wait_until([&] { return page_title(*window) == "framed"; }));
        auto& page = view_widget(*window);
        const auto at = [&](Spot spot, const std::string& then = "click 1") {
            pointer_at(page, spot.x, spot.y, then);
        };

        // Not the user's word: nothing is asked, nothing opened.
        at(kScriptedBox);
        at(kField);
        xdo("type a");
        at(kOtherSiteFrame);
        spin(500ms);
        EXPECT_EQ(asked, std::vector<std::string>{});
        EXPECT_FALSE(bar.get_mapped());

        // A link in the page: asked, naming the program; always, then open.
        at(kLink);
        ASSERT_TRUE(wait_until([&] { return bar.get_mapped(); }));
        EXPECT_EQ(bar.question(), "Open this link with Remote Viewer?");
        auto* always = find_widget<Gtk::CheckButton>(bar, "open-with-always");
        ASSERT_NE(always, nullptr);
        EXPECT_EQ(always->get_label(), "Always for vnc links in this app");
        EXPECT_EQ(opened, std::vector<std::string>{});
        click(*always, 8, always->get_allocated_height() / 2);
        ASSERT_TRUE(wait_until([&] { return always->get_active(); }));
        auto* open = find_widget<Gtk::Button>(bar, "open-with-open");
        click(*open, open->get_allocated_width() / 2, open->get_allocated_height() / 2);
        ASSERT_TRUE(wait_until([&] { return !opened.empty(); }));
        EXPECT_EQ(opened, std::vector<std::string>{"vnc://desk"});
        EXPECT_FALSE(bar.get_mapped());

        // Kept: the next vnc: link opens without a question.
        at(kLink);
        ASSERT_TRUE(wait_until([&] { return opened.size() == 2; }));

        // A link in a frame of the app's site is the user's word too; Cancel
        // opens nothing and keeps nothing.
        at(kAppFrame);
        ASSERT_TRUE(wait_until([&] { return bar.get_mapped(); }));
        press("alt+c");
        EXPECT_TRUE(wait_until([&] { return !bar.get_mapped(); }));
        spin(300ms);
    });
    EXPECT_EQ(asked, (std::vector<std::string>{"vnc://desk", "mailto:me@example.com"}));
    EXPECT_EQ(opened, (std::vector<std::string>{"vnc://desk", "vnc://desk"}));
    EXPECT_EQ(read_file(dir.path() + "/config/vantor/portal.ini"), "[Links]\nSchemesOpened=vnc;\n");
}

}  // namespace
}  // namespace vantor::test
