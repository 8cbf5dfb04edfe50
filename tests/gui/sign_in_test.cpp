// Guards sign-ins and the pages of other sites, through the real program with
// pages on several host names (app.localhost is the app, idp.localhost an
// identity provider, other.localhost another site, each a site of its own):
// a sign-in link that names the app as where to come back to stays in the
// window, the provider's form posts and redirects back, and the app's page
// then has its session cookie; meanwhile the bar of another site names the
// provider (read as a screen reader reads it) and takes the user back to the
// app, and it goes once the page is the app's again. Links that leave: the
// provider without the way back, a link shim that lands on another site, an
// address with a broken escape and a frame's link for the whole page go to
// the browser and the window stays; a provider on the installed list and a
// frame's own link stay. "Open Here Instead" opens a link here once, "Always
// Open <site> Here" for good, across a restart, in the settings file; a
// settings file that cannot be read is told of and left as it is. Pop-up
// windows follow the same rules and show the same bars.
#include <gtkmm/label.h>

#include "gui_fixture.h"
#include "loopback_server.h"
#include "page_helpers.h"
#include "windows/popup_window.h"

namespace vantor::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kApp = "app.localhost";
constexpr const char* kProvider = "idp.localhost";
constexpr const char* kOther = "other.localhost";
// A provider on the list the program is installed with (in these tests, a
// list of their own).
constexpr const char* kListedProvider = "listed.localhost";

// The launch name "Portal" keeps its settings beyond its preferences here.
std::string settings_file(const TempDir& dir) {
    return dir.path() + "/config/vantor/portal.ini";
}

// The program's own files as the build has them, with a list of identity
// providers of the test's own.
std::string resources_listing(const TempDir& dir, const std::string& providers) {
    const std::string folder = dir.file("resources");
    g_mkdir_with_parents(folder.c_str(), 0700);
    GDir* build = g_dir_open(VANTOR_BUILD_DIR, 0, nullptr);
    while (const char* name = build != nullptr ? g_dir_read_name(build) : nullptr) {
        const std::string file = name;
        if (file == "vantor.html" || (file.starts_with("vntr") && file.ends_with(".png")))
            symlink((std::string(VANTOR_BUILD_DIR) + "/" + file).c_str(),
                    (folder + "/" + file).c_str());
    }
    if (build != nullptr) g_dir_close(build);
    write_file(folder + "/identity-providers", providers);
    return folder;
}

// The label of the window's bar of another site that shows host, on screen,
// as a screen reader finds it; nullptr while there is none.
Gtk::Label* host_shown(Gtk::Window& window, const std::string& host) {
    auto* label = find_accessible<Gtk::Label>(window, host);
    return label != nullptr && label->get_name() == "other-site-host" && label->get_mapped()
               ? label
               : nullptr;
}

bool bar_shown(Gtk::Window& window, const std::string& name) {
    auto* bar = find_widget<Gtk::InfoBar>(window, name);
    return bar != nullptr && bar->get_mapped();
}

// Clicks the button of that accessible name in the window.
void click_button(Gtk::Window& window, const std::string& accessible_name) {
    Gtk::Button* button = nullptr;
    ASSERT_TRUE(wait_until([&] {
        button = find_accessible<Gtk::Button>(window, accessible_name);
        return button != nullptr && button->get_mapped() && button->get_allocated_width() > 1;
    })) << accessible_name;
    click(*button, button->get_allocated_width() / 2, button->get_allocated_height() / 2);
}

// Shows uri in the main window as the program would load it, and waits until
// it is there; the window it is in.
MainWindow* load(const std::string& uri) {
    auto* window = main_window();
    if (window == nullptr) return nullptr;
    window->view().load_uri(uri);
    return wait_for_page({.uri = uri});
}

TEST(SignIn, StaysInTheWindowShowsTheProviderAndComesBackWithTheSession) {
    TempDir dir;
    LoopbackServer server;
    const std::string app = server.url_on(kApp, "/");
    const std::string authorize =
        server.url_on(kProvider, "/authorize") + "?client_id=portal&redirect_uri=" +
        GText(g_uri_escape_string(server.url_on(kApp, "/callback").c_str(), nullptr, false)).get();
    server.serve_page("/", filling_page("<a id=it href=\"" + authorize + "\">Sign in</a>"));
    server.serve_page("/authorize",
                      filling_page("<form method=post action=/login><input type=hidden name=u "
                                   "value=me><button id=it>Sign in as me</button></form>"));
    server.redirect("/login", server.url_on(kApp, "/callback") + "?code=42");
    LoopbackServer::Reply signed_in;
    signed_in.status = 302;
    signed_in.headers = {{"Location", "/home"}, {"Set-Cookie", "session=signed-in; Path=/"}};
    server.serve("/callback", signed_in);
    server.serve_page("/home",
                      "<title>home</title><script>document.title = document.cookie"
                      "</script>");
    store_address(dir, app);
    std::vector<std::string> opened;
    run_app(App::create(platform_opening_into(dir, opened)), [&] {
        auto* window = wait_for_page({.uri = app});
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(bar_shown(*window, "other-site-bar")) << "the app's own page";
        pointer_at(view_widget(*window), 200, 150, "click 1");
        ASSERT_TRUE(wait_until([&] { return host_shown(*window, kProvider) != nullptr; }))
            << page_uri(*window);
        EXPECT_EQ(page_uri(*window), authorize);
        EXPECT_NE(find_accessible<Gtk::Label>(*window, "Not secure"), nullptr);

        // The way back to the app, and in again.
        click_button(*window, "Back to Portal");
        ASSERT_TRUE(wait_until([&] { return page_uri(*window) == app; }));
        EXPECT_TRUE(wait_until([&] { return !bar_shown(*window, "other-site-bar"); }));
        ASSERT_NE(wait_for_page({.uri = app}), nullptr);
        pointer_at(view_widget(*window), 200, 150, "click 1");
        ASSERT_NE(wait_for_page({.uri = authorize}), nullptr);

        // The provider's form posts and redirects back to the app.
        pointer_at(view_widget(*window), 200, 150, "click 1");
        EXPECT_TRUE(wait_until([&] { return page_title(*window) == "session=signed-in"; }))
            << page_uri(*window) << " titled " << page_title(*window);
        EXPECT_EQ(page_uri(*window), server.url_on(kApp, "/home"));
        EXPECT_TRUE(wait_until([&] { return host_shown(*window, kProvider) == nullptr; }))
            << "the bar goes with the provider's page";
        EXPECT_FALSE(bar_shown(*window, "other-site-bar"));
    });
    EXPECT_EQ(opened, std::vector<std::string>{}) << "nothing went to the browser";
}

TEST(LinksLeaving, EachGoesWhereItsRuleSays) {
    TempDir dir;
    LoopbackServer server;
    const auto on = [&](const char* host, const std::string& path) {
        return server.url_on(host, path);
    };
    struct Case {
        const char* name;
        std::string page;    // the page's body; the test clicks at 200, 150 of it
        std::string opened;  // what reaches the browser; empty: nothing
        std::string shown;   // what the window shows afterwards; empty: the case's page
        std::string loaded;  // a path the server must be asked for, in a frame
    };
    // A page whose frame fills it, titled "framed" once the frame has loaded.
    const auto framed = [](const std::string& frame) {
        return filling_page("<iframe id=it style=\"height:100%\" src=\"" + frame +
                            "\"></iframe><script>addEventListener('message', () => "
                            "document.title = 'framed')</script>");
    };
    const std::vector<Case> cases = {
        {"a provider's link without the way back",
         filling_page("<a id=it href=\"" + on(kProvider, "/authorize?client_id=1") + "\">in</a>"),
         on(kProvider, "/authorize?client_id=1"), "", ""},
        {"a provider on the installed list",
         filling_page("<a id=it href=\"" + on(kListedProvider, "/signin") + "\">in</a>"), "",
         on(kListedProvider, "/signin"), ""},
        {"a link shim on the app's site that lands elsewhere",
         filling_page("<a id=it href=\"/out\">shim</a>"), on(kOther, "/landing"), "", ""},
        {"an address with a broken escape",
         filling_page("<a id=it href=\"" + on(kOther, "/login%zz") + "\">odd</a>"),
         on(kOther, "/login%zz"), "", ""},
        {"a frame's own link", framed(on(kOther, "/frame")), "", "", "/framenext"},
        {"a frame's link for the whole page", framed(on(kOther, "/frame?top")),
         on(kOther, "/framenext"), "", ""},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        server.serve_page("/case" + std::to_string(i), cases[i].page);
    server.serve_page("/", "<title>start</title>");
    server.redirect("/out", on(kOther, "/landing"));
    server.serve_page("/frame",
                      "<!doctype html><style>html,body,a{margin:0;height:100%;display:block}"
                      "</style><a id=it href=\"/framenext\">next</a><script>if (location.search)"
                      " document.getElementById('it').target = '_top';"
                      "addEventListener('load', () => parent.postMessage('loaded', '*'))"
                      "</script>");
    server.serve_page("/framenext", "<title>next</title>");
    server.serve_page("/signin", "<title>listed</title>");
    store_address(dir, on(kApp, "/"));
    std::vector<std::string> opened, expected_opened;
    auto platform = platform_opening_into(dir, opened);
    platform.resource_dir = resources_listing(dir, std::string(kListedProvider) + "\n");
    run_app(App::create(platform), [&] {
        ASSERT_NE(wait_for_page({.uri = on(kApp, "/")}), nullptr);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const auto& c = cases[i];
            SCOPED_TRACE(c.name);
            const std::string page = on(kApp, "/case" + std::to_string(i));
            auto* window = load(page);
            ASSERT_NE(window, nullptr);
            // A frame's link is there once the frame has loaded.
            if (c.page.find("<iframe") != std::string::npos) {
                ASSERT_TRUE(wait_until([&] { return page_title(*window) == "framed"; }));
            }
            pointer_at(view_widget(*window), 200, 150, "click 1");
            if (!c.opened.empty()) {
                expected_opened.push_back(c.opened);
                EXPECT_TRUE(wait_until([&] { return opened.size() == expected_opened.size(); }));
                EXPECT_TRUE(wait_until([&] { return bar_shown(*window, "left-link-bar"); }));
            }
            if (!c.loaded.empty()) {
                EXPECT_TRUE(wait_until([&] { return server.was_requested(c.loaded); }));
            }
            const std::string shown = c.shown.empty() ? page : c.shown;
            EXPECT_TRUE(wait_until([&] {
                return page_uri(*window) == shown &&
                       !webkit_web_view_is_loading(window->view().get());
            })) << page_uri(*window);
        }
        spin(300ms);  // for anything else the clicks might have led to
        EXPECT_EQ(opened, expected_opened);
        EXPECT_FALSE(server.was_requested("/landing")) << "the shim's landing is never loaded";
    });
}

TEST(LinksLeaving, OpenHereOnceOrAlwaysAcrossARestart) {
    TempDir dir;
    LoopbackServer server;
    const std::string app = server.url_on(kApp, "/");
    const std::string doc = server.url_on(kOther, "/doc");
    server.serve_page("/", filling_page("<a id=it href=\"" + doc + "\">the doc</a>"));
    server.serve_page("/doc", "<title>doc</title>");
    store_address(dir, app);
    std::vector<std::string> opened;
    run_app(App::create(platform_opening_into(dir, opened)), [&] {
        auto* window = wait_for_page({.uri = app});
        ASSERT_NE(window, nullptr);
        pointer_at(view_widget(*window), 200, 150, "click 1");
        ASSERT_TRUE(wait_until([&] { return bar_shown(*window, "left-link-bar"); }));
        EXPECT_EQ(opened, std::vector<std::string>{doc});
        EXPECT_NE(find_accessible<Gtk::InfoBar>(*window, "Opened other.localhost in your browser"),
                  nullptr);
        EXPECT_EQ(page_uri(*window), app);

        click_button(*window, "Open Here Instead");
        ASSERT_TRUE(wait_until([&] { return host_shown(*window, kOther) != nullptr; }));
        EXPECT_EQ(page_uri(*window), doc);
        EXPECT_FALSE(bar_shown(*window, "left-link-bar"));
        click_button(*window, "Back to Portal");
        ASSERT_NE(wait_for_page({.uri = app}), nullptr);

        // This once: the link leaves again.
        pointer_at(view_widget(*window), 200, 150, "click 1");
        ASSERT_TRUE(wait_until([&] { return opened.size() == 2; }));
        click_button(*window, "Always Open other.localhost Here");
        ASSERT_TRUE(wait_until([&] { return page_uri(*window) == doc; }));
        click_button(*window, "Back to Portal");
        ASSERT_NE(wait_for_page({.uri = app}), nullptr);
        pointer_at(view_widget(*window), 200, 150, "click 1");
        EXPECT_TRUE(wait_until([&] { return page_uri(*window) == doc; }));
    });
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(read_file(settings_file(dir)), "[Links]\nKeepInApp=other.localhost;\n");

    // The next start keeps it in the window.
    opened.clear();
    run_app(App::create(platform_opening_into(dir, opened)), [&] {
        auto* window = wait_for_page({.uri = app});
        ASSERT_NE(window, nullptr);
        pointer_at(view_widget(*window), 200, 150, "click 1");
        EXPECT_TRUE(wait_until([&] { return page_uri(*window) == doc; }));
    });
    EXPECT_EQ(opened, std::vector<std::string>{});

    // A settings file that cannot be read: the site stays for this run, the
    // user is told, and the file keeps what it held.
    const std::string damaged = "[Links\nKeepInApp=other.localhost;\n\xff not a key file\n";
    write_file(settings_file(dir), damaged);
    run_app(App::create(platform_opening_into(dir, opened)), [&] {
        auto* window = wait_for_page({.uri = app});
        ASSERT_NE(window, nullptr);
        pointer_at(view_widget(*window), 200, 150, "click 1");
        ASSERT_TRUE(wait_until([&] { return bar_shown(*window, "left-link-bar"); }))
            << "read as no settings: the link leaves";
        click_button(*window, "Always Open other.localhost Here");
        EXPECT_TRUE(wait_until([&] { return page_uri(*window) == doc; }));
        auto* bar = find_widget<Gtk::InfoBar>(*window, "left-link-bar");
        ASSERT_TRUE(wait_until([&] { return bar->get_mapped(); }));
        const auto told = std::string(bar->get_accessible()->get_name());
        EXPECT_EQ(told.find("other.localhost stays in the app for this run only: cannot read "), 0u)
            << told;
    });
    EXPECT_EQ(read_file(settings_file(dir)), damaged);
}

TEST(LinksLeaving, InAPopUpWindowFollowTheSameRules) {
    TempDir dir;
    LoopbackServer server;
    const std::string app = server.url_on(kApp, "/");
    const std::string elsewhere = server.url_on(kOther, "/elsewhere");
    server.serve_page("/", filling_page("<button id=it onclick=\"window.open('/popup', 'p', "
                                        "'width=500,height=400')\">open</button>"));
    server.serve_page("/popup", filling_page("<a id=it href=\"" + elsewhere + "\">elsewhere</a>"));
    server.serve_page("/scripted", "<title>scripted</title>");
    store_address(dir, app);
    std::vector<std::string> opened;
    run_app(App::create(platform_opening_into(dir, opened)), [&] {
        auto* window = wait_for_page({.uri = app});
        ASSERT_NE(window, nullptr);
        pointer_at(view_widget(*window), 200, 150, "click 1");
        auto* popup = wait_for_window("popup-window");
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(wait_until([&] {
            return page_uri(*popup) == server.url_on(kApp, "/popup") &&
                   !webkit_web_view_is_loading(find_web_view(*popup));
        }));
        ASSERT_TRUE(wait_until_settled(*popup));
        pointer_at(view_widget(*popup), 200, 150, "click 1");
        ASSERT_TRUE(wait_until([&] { return !opened.empty(); }));
        EXPECT_EQ(opened, std::vector<std::string>{elsewhere});
        EXPECT_TRUE(wait_until([&] { return bar_shown(*popup, "left-link-bar"); }));
        EXPECT_EQ(page_uri(*popup), server.url_on(kApp, "/popup"));
        EXPECT_FALSE(server.was_requested("/elsewhere"));

        // A page of another site that a script went to is shown as such.
        run_script(find_web_view(*popup),
                   "location = '" + server.url_on(kOther, "/scripted") + "'; return 1;");
        EXPECT_TRUE(wait_until([&] { return host_shown(*popup, kOther) != nullptr; }));
        EXPECT_FALSE(bar_shown(*window, "other-site-bar")) << "the main window is the app's";
    });
}

}  // namespace
}  // namespace vantor::test
