// The page's context menu, fitted to a window that shows one site: the
// editing, copying and spelling items stay, "Open Link in New Window" becomes
// "Open Link in Browser", items that would open a window of their own with no
// way back go, and "Inspect Element" shows only with developer extras on.
#pragma once

#include <functional>
#include <string>

#include "gobject_ptr.h"
#include "web/web_view.h"

namespace vantor {

class PageContextMenu {
  public:
    using OpenInBrowser = std::function<void(const std::string& uri)>;
    PageContextMenu(WebView& view, OpenInBrowser open_in_browser);
    ~PageContextMenu();

  private:
    // The handlers of the engine's signals, which speak its types.
    struct Engine;

    WebView& view_;
    OpenInBrowser open_in_browser_;
    GObjectPtr<GSimpleAction> open_in_browser_action_;
    SignalConnection context_menu_;
    SignalConnection activate_;
};

}  // namespace vantor
