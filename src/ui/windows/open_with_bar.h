// The bar that asks, when the user activated a link to an outside program
// (mailto:, tel:, vnc:, ...), "Open this link with <program>?", naming the
// program the desktop would use, with Open and Cancel and a check box "Always
// for <scheme> links in this app" that keeps the answer for the scheme. Its
// close button answers nothing. A newer link's question takes the place of an
// older one; the question goes with its page.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>

#include "web/navigation_policy.h"
#include "windows/page_bar.h"

namespace vantor {

class OpenWithBar : public PageBar {
  public:
    OpenWithBar(NavigationPolicy& policy, Gtk::Widget& page);

    // The question on show; empty while the bar is hidden.
    std::string question() const;

  protected:
    void on_response(int response) override;

  private:
    void on_question_changed();

    NavigationPolicy& policy_;
    Gtk::CheckButton always_;
};

}  // namespace vantor
