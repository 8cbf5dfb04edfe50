// The bar under the menu bar that shows, whenever the page is not on the
// app's site (a sign-in page, a page a script went to), whose page it is:
// its host with the site set apart in bold ("accounts.example.com" with
// "example.com" bold), whether the connection is secure, and a button "Back
// to <app>" that returns to the last page of the app's site. It goes once the
// page is back on the app's site. Screen readers read the host as the host
// label's name, and "Page of another site: <host>" as the bar's.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/infobar.h>
#include <gtkmm/label.h>

#include <string>

#include "web/navigation_policy.h"

namespace vantor {

class OtherSiteBar : public Gtk::InfoBar {
  public:
    // page is where the keyboard goes back to.
    OtherSiteBar(NavigationPolicy& policy, Gtk::Widget& page);

    // The host on show; empty while the bar is hidden.
    std::string host() const;

  protected:
    void on_response(int response) override;

  private:
    void on_other_site_changed();

    NavigationPolicy& policy_;
    Gtk::Widget& page_;
    Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 8};
    Gtk::Image security_icon_;
    Gtk::Label host_;
    Gtk::Label security_;
};

}  // namespace vantor
