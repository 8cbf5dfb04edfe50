// What a browser's user expects of the main window besides its menus: the
// browser keys (reload, back and forward, zoom, full screen, print, find),
// the mouse's back and forward buttons, Ctrl+scroll to zoom, the find bar,
// full screen without the menu bar, and a context menu fitted to one site.
//
// A page sees a browser key first and keeps it when it takes it (calls
// preventDefault), as in the major browsers; the menus' shortcuts (Ctrl+W,
// Ctrl+, and the Edit menu's) stay the window's first. Alt+Left and Alt+Right
// are the window's first too: the web view never hands arrow keys back.
#pragma once

#include <sigc++/trackable.h>

#include <memory>
#include <string>

#include "web/page_context_menu.h"
#include "web/page_printer.h"
#include "web/web_view.h"
#include "windows/browser_keys.h"
#include "windows/find_bar.h"
#include "windows/page_zoom.h"

namespace vantor {

class PageControls : public sigc::trackable {
  public:
    // hidden_in_full_screen is the menu bar; zoom_file keeps the launch
    // name's zoom.
    PageControls(Gtk::Window& window, WebView& view, Gtk::Widget& hidden_in_full_screen,
                 const std::string& zoom_file, PageContextMenu::OpenInBrowser open_in_browser);
    ~PageControls();

    // The find bar, for the window to place above the page.
    FindBar& find_bar() { return find_bar_; }
    PageZoom& zoom() { return zoom_; }
    PagePrinter& printer() { return printer_; }
    bool full_screen() const { return full_screen_; }

    // Carries out a browser command; false when it has nothing to do now.
    bool carry_out(BrowserCommand command);

  private:
    bool on_window_key_press_first(GdkEventKey* event);
    bool on_window_key_press(GdkEventKey* event);
    bool on_view_button_press(GdkEventButton* event);
    bool on_view_scroll(GdkEventScroll* event);
    bool on_window_state(GdkEventWindowState* event);

    Gtk::Window& window_;
    WebView& view_;
    Gtk::Widget& hidden_in_full_screen_;
    FindBar find_bar_;
    PageZoom zoom_;
    PagePrinter printer_;
    PageContextMenu context_menu_;
    bool full_screen_ = false;
    double scrolled_ = 0;  // smooth Ctrl+scroll not yet turned into a zoom step
};

}  // namespace vantor
