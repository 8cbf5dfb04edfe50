// A window that a page opened (window.open, a link with a target): it shares
// the session of the page that opened it, which keeps it as window.opener, so
// sign-in windows work. Titled with its page's title, and showing its page's
// icon; Ctrl+W closes it. Its page's links go where the main window's would
// (the same policy, with the same bars above the page: the page of another
// site, a link that left, an outside program). What its page captures is shown
// in a bar of its own at the top, and its page's permission requests are asked
// in another, above the page. A window whose first response becomes a
// download (a page's "Download as" opening the file in a new window) closes
// once the download has begun, as browsers' do: the download shows in the
// main window.
#pragma once

#include <gtkmm/box.h>

#include <memory>

#include "web/navigation_policy.h"
#include "web/permission_prompt.h"
#include "web/web_session.h"
#include "web/web_view.h"
#include "windows/capture_bar.h"
#include "windows/document_window.h"
#include "windows/navigation_bars.h"
#include "windows/permission_bar.h"
#include "windows/site_icon.h"
#include "windows/window_host.h"

namespace vantor {

class PopupWindow : public DocumentWindow {
  public:
    PopupWindow(WindowHost& host, WebSession& session, WebView& opener);
    ~PopupWindow() override;

    WebView& view() { return *view_; }
    NavigationPolicy& navigation_policy() { return navigation_; }

    // Opens uri in a new pop-up window of the page of opener, as if the page
    // had asked for it; nothing when the host refuses the window.
    static void open(WindowHost& host, WebView& opener, const std::string& uri);

  private:
    void on_ready_to_show();
    void on_download_started();

    WindowHost& host_;
    Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
    std::unique_ptr<WebView> view_;
    SiteIcon site_icon_{*this, *view_};
    GdkRectangle opener_area_{};   // where the asking page's window stood
    bool only_downloads_ = false;  // opened only for a download: it goes
    CaptureBar capture_bar_{*view_};
    // The page's permission requests, asked in a bar above it.
    PermissionPrompt permissions_;
    PermissionBar permission_bar_{permissions_, view_->widget()};
    NavigationPolicy navigation_;
    NavigationBars navigation_bars_{navigation_, view_->widget()};
};

}  // namespace vantor
