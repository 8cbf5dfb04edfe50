// A window that a page opened (window.open, a link with a target): it shares
// the session of the page that opened it, which keeps it as window.opener, so
// sign-in windows work. Titled with its page's title, and showing its page's
// icon; Ctrl+W closes it. What its page captures is shown in a bar of its own
// at the top, and its page's permission requests are asked in another, above
// the page.
#pragma once

#include <gtkmm/box.h>

#include <memory>

#include "web/permission_prompt.h"
#include "web/web_session.h"
#include "web/web_view.h"
#include "windows/capture_bar.h"
#include "windows/document_window.h"
#include "windows/permission_bar.h"
#include "windows/site_icon.h"
#include "windows/window_host.h"

namespace vantor {

class PopupWindow : public DocumentWindow {
  public:
    PopupWindow(WindowHost& host, WebSession& session, WebView& opener);
    ~PopupWindow() override;

    WebView& view() { return *view_; }

  private:
    void on_ready_to_show();

    WindowHost& host_;
    Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
    std::unique_ptr<WebView> view_;
    SiteIcon site_icon_{*this, *view_};
    GdkRectangle opener_area_{};  // where the asking page's window stood
    CaptureBar capture_bar_{*view_};
    // The page's permission requests, asked in a bar above it.
    PermissionPrompt permissions_;
    PermissionBar permission_bar_{permissions_, view_->widget()};
};

}  // namespace vantor
