// The browser keys of the main window, pressed on the X server as a user
// would: reload (seen by the server, with and without the cache), back and
// forward (keys and the mouse's thumb buttons, by the page reached), zoom
// (keys and Ctrl+scroll, by the page's innerWidth in CSS pixels),
// full screen (by the window's state and the menu bar), find and print (by
// their windows). A page that takes a key keeps it, except the menus'
// shortcuts; the zoom is kept for the launch name across a restart.
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cmath>
#include <functional>
#include <ostream>

#include "page_helpers.h"

namespace vantor::test {
namespace {

using namespace std::chrono_literals;

// What the user sees of the window after a key.
struct Seen {
    std::string page;     // the page's title
    int loads = 0;        // requests for the page that reached the server
    int fresh_loads = 0;  // of them, those that bypassed the cache
    int zoom = 0;         // the view's width over the page's innerWidth, in percent
    bool full_screen = false;
    bool menu_bar = false;
    bool find_bar = false;
    bool print_dialog = false;
    bool operator==(const Seen&) const = default;
    friend void PrintTo(const Seen& s, std::ostream* out) {
        *out << s.page << ", " << s.loads << " loads (" << s.fresh_loads << " fresh), " << s.zoom
             << " %" << (s.full_screen ? ", full screen" : "") << (s.menu_bar ? ", menu bar" : "")
             << (s.find_bar ? ", find bar" : "") << (s.print_dialog ? ", print dialog" : "");
    }
};

Seen seen(MainWindow& window, const WebServer& server) {
    Seen now;
    WebKitWebView* view = window.view().get();
    now.page = page_title(window);
    now.loads = server.requests_of("/" + now.page);
    now.fresh_loads = server.requests_of("/" + now.page, "no-cache");
    // Zoomed, the page has fewer CSS pixels across the same view.
    const double css_width = std::atof(run_script(view, "return window.innerWidth;").c_str());
    if (css_width > 0)
        now.zoom = static_cast<int>(
            std::lround(100 * window.view().widget().get_allocated_width() / css_width));
    now.full_screen = window.get_window()->get_state() & Gdk::WINDOW_STATE_FULLSCREEN;
    now.menu_bar = window.menu_bar().is_visible();
    now.find_bar = window.page_controls().find_bar().is_open();
    now.print_dialog = find_window("print-dialog") != nullptr;
    return now;
}

constexpr const char* kPage = R"html(<!doctype html><title>%s</title>
<body style="margin:0"><p>%s</p><a href="/b">to b</a>)html";

std::string page(const std::string& name) {
    gchar* text = g_strdup_printf(kPage, name.c_str(), name.c_str());
    std::string body = text;
    g_free(text);
    return body;
}

TEST(BrowserKeys, EachKeyDoesWhatItDoesInABrowser) {
    TempDir dir;
    WebServer server;
    server.serve("/a", page("a"));
    server.serve("/b", page("b"));
    store_address(dir, server.url("/a"));
    auto app = App::create(test_platform(dir, "Portal"));
    run_app(app, [&] {
        auto* window = wait_for_page({.title = "a"});
        ASSERT_NE(window, nullptr);
        WebKitWebView* view = window->view().get();
        webkit_web_view_load_uri(view, server.url("/b").c_str());
        ASSERT_TRUE(wait_until([&] { return page_title(*window) == "b"; }));
        pointer_at(window->view().widget(), 200, 200);

        struct Row {
            const char* input;  // xdotool's words
            Seen after;
        };
        const Row rows[] = {
            //  input                           page loads zoom  full   menu  find   print
            {"key F5", {"b", 2, 0, 100, false, true, false, false}},
            {"key ctrl+r", {"b", 3, 0, 100, false, true, false, false}},
            {"key ctrl+f", {"b", 3, 0, 100, false, true, true, false}},
            // The keys work while the find bar has the focus too.
            {"key F5", {"b", 4, 0, 100, false, true, true, false}},
            {"key Escape", {"b", 4, 0, 100, false, true, false, false}},
            {"key ctrl+shift+r", {"b", 5, 1, 100, false, true, false, false}},
            {"key shift+F5", {"b", 6, 2, 100, false, true, false, false}},
            {"key alt+Left", {"a", 1, 0, 100, false, true, false, false}},
            {"key alt+Right", {"b", 6, 2, 100, false, true, false, false}},
            {"click 8", {"a", 1, 0, 100, false, true, false, false}},
            {"click 9", {"b", 6, 2, 100, false, true, false, false}},
            {"key ctrl+plus", {"b", 6, 2, 110, false, true, false, false}},
            {"key ctrl+equal", {"b", 6, 2, 125, false, true, false, false}},
            {"key ctrl+KP_Add", {"b", 6, 2, 150, false, true, false, false}},
            {"key ctrl+minus", {"b", 6, 2, 125, false, true, false, false}},
            {"key ctrl+KP_Subtract", {"b", 6, 2, 110, false, true, false, false}},
            {"key ctrl+0", {"b", 6, 2, 100, false, true, false, false}},
            {"keydown ctrl click 4 keyup ctrl", {"b", 6, 2, 110, false, true, false, false}},
            {"keydown ctrl click 5 keyup ctrl", {"b", 6, 2, 100, false, true, false, false}},
            {"key ctrl+minus", {"b", 6, 2, 90, false, true, false, false}},
            {"key F11", {"b", 6, 2, 90, true, false, false, false}},
            {"key F11", {"b", 6, 2, 90, false, true, false, false}},
            {"key F11", {"b", 6, 2, 90, true, false, false, false}},
            {"key Escape", {"b", 6, 2, 90, false, true, false, false}},
            {"key ctrl+p", {"b", 6, 2, 90, false, true, false, true}},
            {"key Escape", {"b", 6, 2, 90, false, true, false, false}},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.input);
            xdo(row.input);
            Seen now;
            const bool reached = wait_until([&] {
                if (webkit_web_view_is_loading(view)) return false;
                now = seen(*window, server);
                return now == row.after;
            });
            EXPECT_TRUE(reached);
            EXPECT_EQ(now, row.after);
            if (!reached) return;
            if (row.after.print_dialog) {
                // The dialog has the keys once it is on screen.
                ASSERT_NE(wait_for_window("print-dialog"), nullptr);
                ASSERT_TRUE(wait_until([] { return find_window("print-dialog")->is_active(); }));
            }
        }
    });
}

// A page that calls preventDefault on every key keeps the browser keys (no
// find bar, no reload), as in the major browsers; Ctrl+W still closes the
// window, since the menus' shortcuts come before the page.
TEST(BrowserKeys, APageThatTakesAKeyKeepsItButCtrlWStillCloses) {
    TempDir dir;
    WebServer server;
    server.serve("/", R"html(<!doctype html><title>takes keys</title><script>
        addEventListener('keydown', (e) => {
            e.preventDefault();
            fetch('/took?' + (e.ctrlKey ? 'ctrl+' : '') + e.key);
        });
        </script><p>every key is mine)html");
    store_address(dir, server.url("/"));
    auto app = App::create(test_platform(dir, "Portal"));
    run_app(app, [&] {
        auto* window = wait_for_page({.title = "takes keys"});
        ASSERT_NE(window, nullptr);
        struct Key {
            const char* press;
            const char* took;  // what the page reports
        };
        for (const auto& key : {Key{"ctrl+f", "/took?ctrl+f"}, Key{"F5", "/took?F5"},
                                Key{"F11", "/took?F11"}, Key{"ctrl+p", "/took?ctrl+p"}}) {
            SCOPED_TRACE(key.press);
            press(key.press);
            EXPECT_TRUE(wait_until([&] { return server.was_requested(key.took); }));
            // The page's answer reached the window with its key: nothing more comes.
            spin(500ms);
        }
        EXPECT_FALSE(window->page_controls().find_bar().is_open());
        EXPECT_FALSE(window->page_controls().full_screen());
        EXPECT_EQ(find_window("print-dialog"), nullptr);
        EXPECT_EQ(server.requests_of("/"), 1) << "no reload";

        press("ctrl+w");
        EXPECT_TRUE(wait_until([] { return find_window("main-window") == nullptr; }));
        EXPECT_FALSE(server.was_requested("/took?ctrl+w"));
    });
}

// The zoom is kept for the launch name in its web data folder, replaced whole
// and readable by the user alone, and the next start paints the first page
// at it; a damaged file is 100 %.
TEST(BrowserKeys, TheZoomIsKeptForTheLaunchNameAndAppliedBeforeTheFirstPaint) {
    TempDir dir;
    WebServer server;
    // The page tells its width in CSS pixels just before its first frame is
    // painted.
    server.serve("/", R"html(<!doctype html><title>zoomed</title><script>
        requestAnimationFrame(() => fetch('/first-paint?' + innerWidth));
        </script>)html");
    store_address(dir, server.url("/"));
    const std::string zoom_file = dir.path() + "/data/vantor/portal/zoom";

    // The zoom the page painted its first frame at, in percent; 0 when it told none.
    auto first_paint_zoom = [&](MainWindow& window) {
        if (!wait_until([&] { return !server.first_query("/first-paint").empty(); })) return 0;
        const double css_width = std::atof(server.first_query("/first-paint").c_str());
        return static_cast<int>(
            std::lround(100 * window.view().widget().get_allocated_width() / css_width));
    };

    auto app = App::create(test_platform(dir, "Portal"));
    run_app(app, [&] {
        auto* window = wait_for_page({.title = "zoomed"});
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(first_paint_zoom(*window), 100);
        press("ctrl+plus");
        press("ctrl+plus");
        EXPECT_TRUE(wait_until([&] { return read_file(zoom_file) == "125\n"; }));
    });
    app.reset();
    struct stat info {};
    ASSERT_EQ(g_stat(zoom_file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // What the zoom file holds at the next start, and the zoom of the first
    // frame then. A pipe or a folder in the file's place must not hold up
    // the window.
    struct Start {
        const char* what;
        std::function<void()> prepare;
        int zoom;
    };
    auto holds = [&](std::string text) {
        return [&, text] {
            g_remove(zoom_file.c_str());
            write_file(zoom_file, text);
        };
    };
    const Start starts[] = {
        {"the kept zoom", [] {}, 125},
        {"the largest step", holds("300"), 300},
        {"out of range", holds("7000\n"), 100},
        {"garbage", holds("\x01garbage"), 100},
        {"a pipe",
         [&] {
             g_remove(zoom_file.c_str());
             mkfifo(zoom_file.c_str(), 0600);
         },
         100},
        {"a folder",
         [&] {
             g_remove(zoom_file.c_str());
             g_mkdir(zoom_file.c_str(), 0700);
         },
         100},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.what);
        start.prepare();
        server.forget();
        auto next = App::create(test_platform(dir, "Portal"));
        run_app(next, [&] {
            auto* window = wait_for_page({.title = "zoomed"});
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(first_paint_zoom(*window), start.zoom);
            // A zoom that cannot be kept still holds for this run.
            press("ctrl+minus");
            EXPECT_TRUE(
                wait_until([&] { return window->page_controls().zoom().percent() < start.zoom; }));
        });
    }
}

// The page's own full-screen request (a video's button) makes the window full
// screen without the menu bar; leaving, by Escape or by the page, brings the
// window and its menu bar back.
TEST(BrowserKeys, APageGoesFullScreenAndLeavesCleanly) {
    TempDir dir;
    WebServer server;
    server.serve("/", R"html(<!doctype html><title>video</title>
        <button id="full" style="position:fixed;inset:0;width:100%;height:100%"
          onclick="document.documentElement.requestFullscreen()">full screen</button><script>
        document.addEventListener('fullscreenchange',
            () => fetch('/full?' + (document.fullscreenElement ? 'in' : 'out')));
        </script>)html");
    store_address(dir, server.url("/"));
    auto app = App::create(test_platform(dir, "Portal"));
    run_app(app, [&] {
        auto* window = wait_for_page({.title = "video"});
        ASSERT_NE(window, nullptr);
        auto full_screen = [&] {
            return (window->get_window()->get_state() & Gdk::WINDOW_STATE_FULLSCREEN) != 0;
        };
        struct Leave {
            const char* how;
            std::function<void()> leave;
        };
        const Leave ways[] = {
            {"Escape", [] { press("Escape"); }},
            {"the page",
             [&] { run_script(window->view().get(), "document.exitFullscreen(); return 1;"); }},
        };
        for (const auto& way : ways) {
            SCOPED_TRACE(way.how);
            click(window->view().widget(), 100, 100);
            EXPECT_TRUE(
                wait_until([&] { return full_screen() && !window->menu_bar().is_visible(); }));
            EXPECT_TRUE(wait_until([&] { return server.requests_of("/full?in") == 1; }));
            way.leave();
            EXPECT_TRUE(
                wait_until([&] { return !full_screen() && window->menu_bar().is_visible(); }));
            EXPECT_TRUE(wait_until([&] { return server.requests_of("/full?out") == 1; }));
            server.forget();
        }
    });
}

}  // namespace
}  // namespace vantor::test
