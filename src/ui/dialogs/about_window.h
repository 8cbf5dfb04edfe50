// The About window: the program's picture, name, version and copyright, and a
// link to the maker's website. A press on its background closes it.
#pragma once

#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <sigc++/signal.h>

#include "dialogs/fixed_dialog.h"
#include "dialogs/pictures.h"

namespace vantor {

inline constexpr const char* kCopyrightLine = "\xc2\xa9 2026 The Vantor developers";

class AboutWindow : public FixedDialog {
  public:
    explicit AboutWindow(PictureRef picture);

    // The link to the website was clicked.
    sigc::signal<void()>& signal_website_clicked() { return website_clicked_; }

  protected:
    bool on_button_press_event(GdkEventButton* event) override;

  private:
    void show_website_link();
    bool on_website_link_button_press(GdkEventButton* event);

    // In focus order.
    PictureView picture_;
    Gtk::Label about_text_;
    Gtk::Label website_link_;
    Gtk::EventBox link_area_;  // gives the link label its own presses
    sigc::signal<void()> website_clicked_;
};

// True when the widget is drawn light on dark: the desktop's dark appearance.
bool is_dark_mode(Gtk::Widget& widget);

}  // namespace vantor
