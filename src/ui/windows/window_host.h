// What the program's page windows ask of the application, so that a window can
// be built (in a test, say) without the whole application behind it. What the
// pages need of their web session comes from the session itself.
#pragma once

#include <string>
#include <string_view>

namespace vantor {

class WebView;

class WindowHost {
  public:
    // Whether the application carries out this action now ("preferences",
    // "close-window", ...). The page's editing actions are the window's own.
    virtual bool handles(std::string_view action) const = 0;
    virtual void carry_out(const std::string& action) = 0;

    // A page asks for a new window: the view of a new pop-up window sharing its
    // session, or nullptr when the window is refused.
    virtual WebView* popup_for(WebView& opener, bool user_gesture) = 0;

    // Hands an address to the system: a web address to the browser, any
    // other to the handler of its scheme (mail, telephone, ...).
    virtual void open_outside(const std::string& uri) = 0;

  protected:
    ~WindowHost() = default;
};

}  // namespace vantor
