// What the program does with the page's navigations and responses: a link the
// user follows to another site opens in the system's browser (and an address
// the engine cannot show, such as mailto:, in its handler) while the window
// stays on its page; a link on the site that asks for a new window opens a
// pop-up window; a response the view cannot show, or one the server marks as
// an attachment, becomes a download. See link_route.h for the rule.
#pragma once

#include <functional>
#include <string>

#include "gobject_ptr.h"
#include "web/web_view.h"

namespace vantor {

class NavigationPolicy {
  public:
    // open_outside hands an address to the system; open_in_popup opens one in a
    // new pop-up window of the program.
    using OpenAddress = std::function<void(const std::string& uri)>;
    NavigationPolicy(WebView& view, OpenAddress open_outside, OpenAddress open_in_popup);
    NavigationPolicy(const NavigationPolicy&) = delete;
    NavigationPolicy& operator=(const NavigationPolicy&) = delete;

    // The address of the app (the launch name's), whose site is the app's own.
    void set_app_address(std::string uri) { app_address_ = std::move(uri); }

  private:
    // The engine's questions, in its own types.
    struct Engine;

    OpenAddress open_outside_;
    OpenAddress open_in_popup_;
    std::string app_address_;
    SignalConnection decide_policy_;
};

}  // namespace vantor
