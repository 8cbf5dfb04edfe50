// The page's context menu, opened with a real right click: on a link, an
// image, a text field and the page itself it keeps the copying and editing
// items, offers "Open Link in Browser" instead of "Open Link in New Window"
// (and that opens the link in the user's browser), drops the items that open
// a window of their own, and shows "Inspect Element" only with developer
// extras on. The items are read from the menu the program made and, as a
// screen reader reads them, from the menu on screen.
#include <glib/gstdio.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>

#include <algorithm>

#include "page_helpers.h"

namespace vantor::test {
namespace {

using namespace std::chrono_literals;
using Actions = std::vector<WebKitContextMenuAction>;

// The stock actions of the context menu the program let WebKit show; the
// program's own items count as WEBKIT_CONTEXT_MENU_ACTION_CUSTOM.
class MenuWatch {
  public:
    explicit MenuWatch(WebKitWebView* view)
        : connection_(view, "context-menu", G_CALLBACK(&MenuWatch::on_context_menu), this) {}
    const Actions& actions() const { return actions_; }
    bool opened() const { return opened_; }
    void forget() {
        actions_.clear();
        opened_ = false;
    }

  private:
    static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                    WebKitHitTestResult*, gpointer self) {
        auto* watch = static_cast<MenuWatch*>(self);
        for (GList* at = webkit_context_menu_get_items(menu); at != nullptr; at = at->next) {
            watch->actions_.push_back(webkit_context_menu_item_get_stock_action(
                static_cast<WebKitContextMenuItem*>(at->data)));
        }
        watch->opened_ = true;
        return FALSE;
    }
    Actions actions_;
    bool opened_ = false;
    SignalConnection connection_;
};

// The items of the menu on screen by their accessible names, as a screen
// reader lists them.
std::map<std::string, Gtk::MenuItem*> menu_on_screen() {
    std::map<std::string, Gtk::MenuItem*> items;
    for (auto* window : shown_windows()) {
        if (window->get_window_type() != Gtk::WINDOW_POPUP) continue;
        find_first(GTK_WIDGET(window->gobj()), [&](GtkWidget* widget) {
            if (GTK_IS_MENU_ITEM(widget) && gtk_widget_get_visible(widget)) {
                const char* name = atk_object_get_name(gtk_widget_get_accessible(widget));
                if (name != nullptr && *name != '\0')
                    items[name] = dynamic_cast<Gtk::MenuItem*>(Glib::wrap(widget));
            }
            return false;
        });
    }
    return items;
}

bool has(const Actions& actions, WebKitContextMenuAction action) {
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

constexpr const char* kPage = R"html(<!doctype html><title>menus</title>
<body style="margin:0">
<a href="/elsewhere" style="position:absolute;left:0;top:0;width:300px;height:60px;
   display:block">a link</a>
<img src="/picture.png" style="position:absolute;left:0;top:100px;width:64px;height:64px">
<textarea style="position:absolute;left:0;top:200px;width:300px;height:60px">text</textarea>
)html";

TEST(ContextMenu, FitsAOneSiteWindow) {
    TempDir dir;
    WebServer server;
    server.serve("/", kPage);
    server.serve("/picture.png", read_file(std::string(VANTOR_BUILD_DIR) + "/vntr064.png"));
    store_address(dir, server.url("/"));
    std::vector<std::string> opened;
    auto app = App::create(platform_opening_into(dir, opened));
    run_app(app, [&] {
        auto* window = wait_for_page({.title = "menus"});
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(run_script(window->view().get(), "return document.images[0].complete;"), "true");
        MenuWatch watch(window->view().get());
        auto& page = window->view().widget();

        struct Place {
            const char* what;
            int x, y;
            Actions kept;
            Actions dropped;
        };
        const Place places[] = {
            {"link",
             100,
             30,
             {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, WEBKIT_CONTEXT_MENU_ACTION_CUSTOM,
              WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
              WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD},
             {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
              WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT}},
            {"image",
             30,
             130,
             {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD,
              WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
              WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD},
             {WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
              WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT}},
            {"text field",
             100,
             230,
             {WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY,
              WEBKIT_CONTEXT_MENU_ACTION_PASTE, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL},
             {WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT}},
            {"page",
             500,
             400,
             {WEBKIT_CONTEXT_MENU_ACTION_RELOAD},
             {WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT}},
        };
        for (const auto& place : places) {
            SCOPED_TRACE(place.what);
            watch.forget();
            pointer_at(page, place.x, place.y);
            xdo("click 3");
            ASSERT_TRUE(wait_until([&] { return watch.opened() && !menu_on_screen().empty(); }));
            for (auto action : place.kept)
                EXPECT_TRUE(has(watch.actions(), action)) << "keeps action " << action;
            for (auto action : place.dropped)
                EXPECT_FALSE(has(watch.actions(), action)) << "drops action " << action;
            const auto shown = menu_on_screen();
            EXPECT_EQ(shown.count("Open Link in New Window"), 0u);
            EXPECT_EQ(shown.count("Open Image in New Window"), 0u);
            EXPECT_EQ(shown.count("Open Link in Browser"), place.what == std::string("link"));
            if (place.what != std::string("link")) {
                press("Escape");
                ASSERT_TRUE(wait_until([] { return menu_on_screen().empty(); }));
                continue;
            }
            // The user chooses it: the link opens in the browser, not here.
            auto* item = shown.at("Open Link in Browser");
            click(*item, 10, item->get_allocated_height() / 2);
            EXPECT_TRUE(wait_until([&] { return !opened.empty(); }));
            EXPECT_EQ(opened, (std::vector<std::string>{server.url("/elsewhere")}));
            EXPECT_EQ(page_title(*window), "menus") << "the window stays on its page";
            ASSERT_TRUE(wait_until([] { return menu_on_screen().empty(); }));
        }

        // With developer extras on, Inspect Element is offered.
        webkit_settings_set_enable_developer_extras(
            webkit_web_view_get_settings(window->view().get()), TRUE);
        watch.forget();
        pointer_at(page, 500, 400);
        xdo("click 3");
        ASSERT_TRUE(wait_until([&] { return watch.opened() && !menu_on_screen().empty(); }));
        EXPECT_TRUE(has(watch.actions(), WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT));
        press("Escape");
        EXPECT_TRUE(wait_until([] { return menu_on_screen().empty(); }));
    });
}

}  // namespace
}  // namespace vantor::test
