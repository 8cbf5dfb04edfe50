// The main window: the menu bar over a web view that fills the rest, titled
// with the address. It comes back at the stored place and size and reports
// every resize. Its icon is its site's, kept for the next start. Between the
// menu bar and the page, from the top: a bar that says what the page captures
// (camera, microphone, screen) while it does, the bars about where the page's
// links go (the page of another site, a link that left, an outside program)
// and the page's permission requests.
#pragma once

#include <gtkmm/box.h>
#include <sigc++/signal.h>

#include <memory>
#include <string>
#include <string_view>

#include "web/navigation_policy.h"
#include "web/permission_prompt.h"
#include "web/web_session.h"
#include "web/web_view.h"
#include "window_record.h"
#include "windows/capture_bar.h"
#include "windows/document_window.h"
#include "windows/download_bar.h"
#include "windows/link_overlay.h"
#include "windows/menu_bar.h"
#include "windows/navigation_bars.h"
#include "windows/page_controls.h"
#include "windows/permission_bar.h"
#include "windows/site_icon.h"
#include "windows/window_host.h"

namespace vantor {

class MainWindow : public DocumentWindow {
  public:
    // Around a view of the session made beforehand, whose page may be loading
    // already.
    MainWindow(WindowHost& host, WebSession& session, std::unique_ptr<WebView> view);
    ~MainWindow() override;

    WebView& view() { return *view_; }
    MenuBar& menu_bar() { return *menu_bar_; }
    // The browser keys, zoom, find bar, printing, full screen and context menu.
    PageControls& page_controls() { return *page_controls_; }
    // Where the page's links go, and the bars that show it.
    NavigationPolicy& navigation_policy() { return *navigation_policy_; }
    NavigationBars& navigation_bars() { return *navigation_bars_; }

    // Titles the window with the address and shows it in the view.
    void show_address(const std::string& address, std::string_view launch);
    // Takes address as the one shown (the title, the site whose links stay
    // in the window, the site of the icon) without loading it: for a view
    // that was made already showing it.
    void take_address(const std::string& address);

    // Applies the stored geometry (brought onto the screens there are) while
    // the window is still hidden; from then on every resize is reported. The
    // width and height are those of the page: the area below the menu bar.
    // Where the compositor alone places windows (Wayland), only the size is
    // applied.
    void place(const WindowGeometry& stored);

    // The window's new place and size after the user resized it (a move alone
    // reports nothing). The width and height are those of the page, which
    // never goes below kMinWindowSide nor above kMaxWindowSide either way.
    // Where a window cannot learn its place (Wayland), the place reported is
    // the stored one, as place() got it.
    sigc::signal<void(WindowGeometry)>& signal_resized() { return resized_; }

  protected:
    bool on_configure_event(GdkEventConfigure* event) override;

  private:
    int menu_bar_height() const;
    bool covers_its_monitor(const GdkEventConfigure& event) const;
    bool handles(std::string_view action) const;
    void carry_out(const std::string& action);

    WindowHost& host_;
    WebSession& session_;
    Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
    Glib::RefPtr<Gtk::AccelGroup> accels_ = Gtk::AccelGroup::create();
    std::unique_ptr<WebView> view_;
    std::unique_ptr<MenuBar> menu_bar_;
    std::unique_ptr<SiteIcon> site_icon_;
    std::string shown_address_;
    // Links that leave the site, the address under the pointer, downloads.
    std::unique_ptr<LinkOverlay> link_overlay_;
    std::unique_ptr<NavigationPolicy> navigation_policy_;
    std::unique_ptr<NavigationBars> navigation_bars_;
    std::unique_ptr<DownloadBar> download_bar_;
    std::unique_ptr<PageControls> page_controls_;  // uses the view and the menu bar
    sigc::signal<void(WindowGeometry)> resized_;
    sigc::connection focus_changed_;
    bool placed_ = false;
    std::int64_t stored_left_ = 0;
    std::int64_t stored_top_ = 0;
    int last_width_ = 0;
    int last_height_ = 0;
    // What the page captures, in a bar above it.
    std::unique_ptr<CaptureBar> capture_bar_;
    // The page's permission requests, asked in a bar above it.
    std::unique_ptr<PermissionPrompt> permissions_;
    std::unique_ptr<PermissionBar> permission_bar_;
};

}  // namespace vantor
