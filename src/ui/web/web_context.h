// The web session of one launch name: its own cookies, storage and cache, and
// WebKit's sandbox for the web content wherever the system can make one.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include "web/gobject_ptr.h"
#include "web/sandbox_check.h"

namespace vantor {

// The web session of one launch name. Web data persists under data_dir and
// cache_dir; nothing is shared with WebKit's default context. Web content
// runs in WebKit's sandbox wherever the system can provide it. The icons of
// the sites it visits are kept in its favicon database inside data_dir.
class WebContext {
  public:
    WebContext(const std::string& data_dir, const std::string& cache_dir);
    WebKitWebContext* get() const { return context_.get(); }
    bool sandboxed() const { return sandboxed_; }
    // The launch name's web data folder, where what it learns about its site is kept.
    const std::string& data_dir() const { return data_dir_; }

    // The sites (origins, "https://mail.example.org") that may and may not
    // show notifications: asked each time a web process starts, so its pages
    // know the answers without asking again.
    using NotificationSites =
        std::function<void(std::vector<std::string>& allowed, std::vector<std::string>& denied)>;
    void set_notification_sites(NotificationSites sites) { notification_sites_ = std::move(sites); }

  private:
    static void on_initialize_notification_permissions(WebKitWebContext* context, gpointer self);

    GObjectPtr<WebKitWebsiteDataManager> data_manager_;
    GObjectPtr<WebKitWebContext> context_;
    bool sandboxed_ = false;
    NotificationSites notification_sites_;
    SignalConnection notification_permissions_;
    std::string data_dir_;
};

}  // namespace vantor
