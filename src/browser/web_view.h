// The program's one door to WebKit: the web context of a launch name (its own
// cookies, storage and cache) and the web view widget that shows a page.
#pragma once

#include <gtkmm/widget.h>
#include <sigc++/signal.h>
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "browser/gobject_ptr.h"

namespace vantor {

// The web session of one launch name. Web data persists under data_dir and
// cache_dir; nothing is shared with WebKit's default context.
class WebContext {
  public:
    WebContext(const std::string& data_dir, const std::string& cache_dir);
    WebKitWebContext* get() const { return context_.get(); }

  private:
    GObjectPtr<WebKitWebsiteDataManager> data_manager_;
    GObjectPtr<WebKitWebContext> context_;
};

class WebView {
  public:
    explicit WebView(WebContext& context);
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // The gtkmm face of the view, to put into a container.
    Gtk::Widget& widget() { return *widget_; }
    WebKitWebView* get() const { return view_.get(); }

    // Shows an address as the user gave it: loaded as a browser's address bar
    // would, or the welcome page when it is no address.
    void show_address(std::string_view address, std::string_view launch);

    // The address of the page currently shown (empty before the first load).
    std::string uri() const;

    // The menu items the view carries out on the page: "EditCut", "EditCopy",
    // "EditPaste", "EditClear" (delete the selection) and "EditSelectAll".
    static bool is_editing_command(std::string_view name);
    void execute_editing_command(std::string_view name);

  private:
    GObjectPtr<WebKitWebView> view_;
    Gtk::Widget* widget_;  // wrapper owned by the C widget
};

}  // namespace vantor
