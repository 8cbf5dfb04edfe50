// The bar that tells, when a link the user followed left for the browser,
// "Opened <host> in your browser", with "Open Here Instead" (this once) and
// "Always Open <site> Here" (the site is kept in the app from now on, and the
// link opens here). It goes with the page it was about, or with its close
// button. Buttons are reached by keyboard and named for screen readers.
#pragma once

#include <gtkmm/button.h>

#include "web/navigation_policy.h"
#include "windows/page_bar.h"

namespace vantor {

class LeftLinkBar : public PageBar {
  public:
    LeftLinkBar(NavigationPolicy& policy, Gtk::Widget& page);

  protected:
    void on_response(int response) override;

  private:
    void on_left_changed();

    NavigationPolicy& policy_;
    Gtk::Button* open_here_ = nullptr;
    Gtk::Button* always_ = nullptr;
    bool telling_problem_ = false;
};

}  // namespace vantor
