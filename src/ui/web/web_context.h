// The web session of one launch name: its own cookies, storage and cache, and
// WebKit's sandbox for the web content wherever the system can make one.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "web/gobject_ptr.h"

namespace vantor {

// The web session of one launch name. Web data persists under data_dir and
// cache_dir; nothing is shared with WebKit's default context. Web content
// runs in WebKit's sandbox wherever the system can provide it.
class WebContext {
  public:
    WebContext(const std::string& data_dir, const std::string& cache_dir);
    WebKitWebContext* get() const { return context_.get(); }
    bool sandboxed() const { return sandboxed_; }
    // The launch name's web data folder, where what it learns about its site is kept.
    const std::string& data_dir() const { return data_dir_; }

  private:
    GObjectPtr<WebKitWebsiteDataManager> data_manager_;
    GObjectPtr<WebKitWebContext> context_;
    bool sandboxed_ = false;
    std::string data_dir_;
};

// True when bubblewrap can make a sandbox here: it is installed and the
// system lets it create its namespaces (containers often do not).
bool sandbox_available();

}  // namespace vantor
