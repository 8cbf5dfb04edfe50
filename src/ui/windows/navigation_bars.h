// The bars a page window shows above its page about where the page's links
// go: the page of another site (always the top one), the link that just left
// for the browser, and the question about an outside program. Each is hidden
// while it has nothing to show; the main window and the pop-up windows put
// this box above their page alike.
#pragma once

#include <gtkmm/box.h>

#include "web/navigation_policy.h"
#include "windows/left_link_bar.h"
#include "windows/open_with_bar.h"
#include "windows/other_site_bar.h"

namespace vantor {

class NavigationBars : public Gtk::Box {
  public:
    // page is where the keyboard goes back to when a bar goes.
    NavigationBars(NavigationPolicy& policy, Gtk::Widget& page);

    OtherSiteBar& other_site_bar() { return other_site_; }
    LeftLinkBar& left_link_bar() { return left_link_; }
    OpenWithBar& open_with_bar() { return open_with_; }

  private:
    OtherSiteBar other_site_;
    LeftLinkBar left_link_;
    OpenWithBar open_with_;
};

}  // namespace vantor
