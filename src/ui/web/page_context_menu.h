// The page's context menu, fitted to a window that shows one site: the
// editing, copying and spelling items stay, "Open Link in New Window" becomes
// "Open Link in Browser", items that would open a window of their own with no
// way back go, and "Inspect Element" shows only with developer extras on.
#pragma once

#include <functional>
#include <string>

#include "web/gobject_ptr.h"
#include "web/web_view.h"

namespace vantor {

class PageContextMenu {
  public:
    using OpenInBrowser = std::function<void(const std::string& uri)>;
    PageContextMenu(WebView& view, OpenInBrowser open_in_browser);
    ~PageContextMenu();

  private:
    static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                    WebKitHitTestResult* hit, gpointer self);
    static void on_open_in_browser(GSimpleAction*, GVariant* uri, gpointer self);

    WebView& view_;
    OpenInBrowser open_in_browser_;
    GObjectPtr<GSimpleAction> open_in_browser_action_;
    SignalConnection context_menu_;
    SignalConnection activate_;
};

}  // namespace vantor
