// The page with the address of the link under the pointer: while the pointer
// rests on a link, its address shows in a small box at the bottom-left corner
// of the page, as browsers show it, so the user sees where a click leads
// before it leaves the site. Nothing shows otherwise.
#pragma once

#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <string>

#include "web/web_view.h"

namespace vantor {

class LinkOverlay : public Gtk::Overlay {
  public:
    // Holds the view's widget; the view outlives this.
    explicit LinkOverlay(WebView& view);
    ~LinkOverlay() override;

    // The address shown; empty when none shows.
    std::string shown_link() const;

  private:
    void show_link(const std::string& uri);

    WebView& view_;
    Gtk::Label link_label_;
    sigc::connection pointer_left_;
};

}  // namespace vantor
