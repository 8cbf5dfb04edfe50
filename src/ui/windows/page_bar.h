// The common ground of the bars above a page that tell the user something
// about it or ask something (the page of another site, a link that left, an
// outside program): an info bar that stays hidden until it has something to
// say (showing the window's widgets does not show it), whose close button is
// named for screen readers, and that gives the keyboard back to the page when
// it goes while one of its buttons had it.
#pragma once

#include <gtkmm/infobar.h>
#include <gtkmm/label.h>

#include <string>

namespace vantor {

// Shows the info bar's own close button (which GTK names for no one) with a
// tooltip and the accessible name "Close"; the button, or nullptr when GTK
// made none.
GtkWidget* show_close_button(Gtk::InfoBar& bar, const std::string& tooltip);

class PageBar : public Gtk::InfoBar {
  protected:
    // page is where the keyboard goes back to; name is the bar's widget name.
    PageBar(Gtk::Widget& page, const std::string& name, Gtk::MessageType type);

    // Shows the bar with its text, which screen readers read as its name too.
    void tell(const std::string& text);
    // Gives the bar a close button, named for screen readers and tooltip.
    void add_close_button(const std::string& tooltip);
    // Hides the bar; a button of it that had the keyboard gives it to the page.
    void go();

    Gtk::Widget& page_;
    Gtk::Label text_;
};

}  // namespace vantor
