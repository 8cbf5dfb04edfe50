// How pages look in the program's window: misspelt words in text fields are
// marked in the user's languages, with suggestions in the context menu, and
// nothing is marked where no dictionary is installed; a page's
// prefers-color-scheme follows the desktop's appearance, at start and when it
// changes while the window is open.
#include "fake_portal.h"
#include "page_helpers.h"

namespace vantor::test {
namespace {

using namespace std::chrono_literals;

// The suggestions WebKit's context menu offers at a point of the page.
std::vector<WebKitContextMenuAction> menu_actions_at(MainWindow& window, int x, int y) {
    struct Seen {
        std::vector<WebKitContextMenuAction> actions;
        bool opened = false;
    } seen;
    SignalConnection watch(window.view().get(), "context-menu",
                           G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                          WebKitHitTestResult*, gpointer data) {
                               auto* out = static_cast<Seen*>(data);
                               for (GList* at = webkit_context_menu_get_items(menu); at != nullptr;
                                    at = at->next) {
                                   out->actions.push_back(webkit_context_menu_item_get_stock_action(
                                       static_cast<WebKitContextMenuItem*>(at->data)));
                               }
                               out->opened = true;
                               return TRUE;  // seen; nothing needs to be shown
                           }),
                           &seen);
    pointer_at(window.view().widget(), x, y);
    xdo("click 3");
    wait_until([&] { return seen.opened; });
    return seen.actions;
}

// The user's language decides the dictionary. The test sets the language of
// its process, so it runs in a process of its own.
TEST(PageLook, MisspeltWordsAreMarkedInTheUsersLanguage) {
    if (ran_in_own_process()) return;
    struct Case {
        const char* language;
        bool marked;
    };
    for (const auto& c : {Case{"en_US", true}, Case{"xx_YY", false}}) {
        SCOPED_TRACE(c.language);
        g_setenv("LANGUAGE", c.language, true);
        TempDir dir;
        WebServer server;
        server.serve("/", R"html(<!doctype html><title>form</title><body style="margin:0">
            <textarea autofocus spellcheck="true" style="position:absolute;left:0;top:0;
              width:400px;height:80px;font:20px monospace;padding:0;border:0"></textarea>)html");
        store_address(dir, server.url("/"));
        auto app = App::create(test_platform(dir, "Portal"));
        run_app(app, [&] {
            auto* window = wait_for_page({.title = "form"});
            ASSERT_NE(window, nullptr);
            click(window->view().widget(), 200, 40);
            xdo("type --delay 50 'wrnog '");
            ASSERT_TRUE(wait_until([&] {
                return run_script(window->view().get(),
                                  "return document.querySelector('textarea').value;") == "wrnog ";
            }));
            // The misspelt word is the first in the field.
            const auto actions = menu_actions_at(*window, 20, 12);
            const bool suggested = std::count(actions.begin(), actions.end(),
                                              WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS) > 0;
            EXPECT_EQ(suggested, c.marked);
        });
    }
}

// The desktop states its appearance through the settings portal (here a
// fake one on a private bus); the program switches GTK's dark preference, and
// the page's prefers-color-scheme follows. The private bus changes the
// environment of the whole process, so the test runs in a process of its own.
TEST(PageLook, PagesFollowTheDesktopsDarkAppearance) {
    if (ran_in_own_process()) return;
    FakePortal portal(1);  // dark from the start
    TempDir dir;
    WebServer server;
    server.serve("/", R"html(<!doctype html><title>scheme</title><script>
        const dark = matchMedia('(prefers-color-scheme: dark)');
        const tell = () => fetch('/scheme?' + (dark.matches ? 'dark' : 'light'));
        tell();
        dark.addEventListener('change', tell);
        </script>)html");
    store_address(dir, server.url("/"));
    auto app = App::create(test_platform(dir, "Portal"));
    run_app(app, [&] {
        ASSERT_NE(wait_for_page({.title = "scheme"}), nullptr);
        // The portal's answer may come after the page's first look.
        EXPECT_TRUE(wait_until([&] { return server.was_requested("/scheme?dark"); }));
        server.forget();
        portal.change(2);  // prefer light
        EXPECT_TRUE(wait_until([&] { return server.was_requested("/scheme?light"); }));
        server.forget();
        portal.change(1);
        EXPECT_TRUE(wait_until([&] { return server.was_requested("/scheme?dark"); }));
    });
}

}  // namespace
}  // namespace vantor::test
