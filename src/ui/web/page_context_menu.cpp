#include "web/page_context_menu.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace vantor {

namespace {

// Items that open what they point at in a window of its own, with no menu or
// keys to come back from there, or that save media without asking where.
constexpr WebKitContextMenuAction kDropped[] = {
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK,
};

bool dropped(WebKitContextMenuAction action, bool developer_extras) {
    if (action == WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT) return !developer_extras;
    return std::find(std::begin(kDropped), std::end(kDropped), action) != std::end(kDropped);
}

}  // namespace

struct PageContextMenu::Engine {
    static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                    WebKitHitTestResult* hit, gpointer self);
    static void on_open_in_browser(GSimpleAction*, GVariant* uri, gpointer self);
};

PageContextMenu::PageContextMenu(WebView& view, OpenInBrowser open_in_browser)
    : view_(view),
      open_in_browser_(std::move(open_in_browser)),
      open_in_browser_action_(g_simple_action_new("open-link-in-browser", G_VARIANT_TYPE_STRING)),
      context_menu_(view.get(), "context-menu", G_CALLBACK(&Engine::on_context_menu), this),
      activate_(open_in_browser_action_.get(), "activate", G_CALLBACK(&Engine::on_open_in_browser),
                this) {}

PageContextMenu::~PageContextMenu() = default;

gboolean PageContextMenu::Engine::on_context_menu(WebKitWebView* view, WebKitContextMenu* menu,
                                                  GdkEvent*, WebKitHitTestResult* hit,
                                                  gpointer self) {
    auto* context_menu = static_cast<PageContextMenu*>(self);
    const bool developer_extras =
        webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view));
    // Walked from a copy of the list: removing an item changes the menu's own.
    GList* items = g_list_copy(webkit_context_menu_get_items(menu));
    gint position = 0;
    for (GList* at = items; at != nullptr; at = at->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(at->data);
        const auto action = webkit_context_menu_item_get_stock_action(item);
        if (action == WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW &&
            webkit_hit_test_result_context_is_link(hit)) {
            // The link opens in the user's browser, which has the tabs and the
            // way back that this window does not.
            const char* uri = webkit_hit_test_result_get_link_uri(hit);
            webkit_context_menu_insert(
                menu,
                webkit_context_menu_item_new_from_gaction(
                    G_ACTION(context_menu->open_in_browser_action_.get()), "Open Link in _Browser",
                    g_variant_new_string(uri != nullptr ? uri : "")),
                position);
            webkit_context_menu_remove(menu, item);
        } else if (dropped(action, developer_extras)) {
            webkit_context_menu_remove(menu, item);
            continue;
        }
        ++position;
    }
    g_list_free(items);
    // A removed item may leave a separator at either end, or two in a row.
    std::vector<WebKitContextMenuItem*> stray;
    WebKitContextMenuItem* pending = nullptr;  // a separator that needs an item after it
    bool item_before = false;
    for (GList* at = webkit_context_menu_get_items(menu); at != nullptr; at = at->next) {
        auto* item = static_cast<WebKitContextMenuItem*>(at->data);
        if (!webkit_context_menu_item_is_separator(item)) {
            pending = nullptr;
            item_before = true;
        } else if (!item_before || pending != nullptr) {
            stray.push_back(item);
        } else {
            pending = item;
        }
    }
    if (pending != nullptr) stray.push_back(pending);
    for (auto* item : stray)
        webkit_context_menu_remove(menu, item);
    return FALSE;  // shown as changed here
}

void PageContextMenu::Engine::on_open_in_browser(GSimpleAction*, GVariant* uri, gpointer self) {
    const char* address = g_variant_get_string(uri, nullptr);
    if (*address != '\0') static_cast<PageContextMenu*>(self)->open_in_browser_(address);
}

}  // namespace vantor
