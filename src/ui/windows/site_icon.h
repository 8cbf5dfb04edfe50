// The icon of a window that shows a page: the icon the page's site gives (its
// favicon, as the web session fetched it) from the moment the page provides
// one. The main window keeps the last such icon in the launch name's
// web data folder and shows it from its first frame at the next start, so a
// dock shows the site's icon at once. Until a site gives an icon, and for
// sites without one, the window shows the program's icon (the default icon of
// every window, see system/desktop_identity.h).
#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/window.h>
#include <sigc++/connection.h>

#include <string>

#include "web/web_view.h"

namespace vantor {

// The longest side of a window icon taken from a site, in pixels: larger
// icons are scaled down, so a hostile site cannot make the window's icon
// property, which every dock reads, megabytes large.
inline constexpr int kLargestSiteIcon = 256;

class SiteIcon {
  public:
    // kept_file: where the icon is kept across starts (written atomically,
    // mode 0600); empty for a window whose icon is not kept.
    SiteIcon(Gtk::Window& window, WebView& view, std::string kept_file = {});
    ~SiteIcon();
    SiteIcon(const SiteIcon&) = delete;
    SiteIcon& operator=(const SiteIcon&) = delete;

    // The window shows another site now: its own icon is gone until the new
    // site gives one, and the kept icon is forgotten.
    void forget();

    // The icon the window shows; empty while it shows the program's icon.
    const Glib::RefPtr<Gdk::Pixbuf>& icon() const { return icon_; }

  private:
    void on_view_favicon_changed();
    void show(Glib::RefPtr<Gdk::Pixbuf> icon);
    void keep(const Glib::RefPtr<Gdk::Pixbuf>& icon);

    Gtk::Window& window_;
    WebView& view_;
    std::string kept_file_;
    std::string kept_png_;  // the kept file's bytes, so an unchanged icon is not written again
    Glib::RefPtr<Gdk::Pixbuf> icon_;
    sigc::connection favicon_changed_;
};

}  // namespace vantor
