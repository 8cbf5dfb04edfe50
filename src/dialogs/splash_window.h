// The About window: the program's picture, name, version and copyright, and a
// link to the download page. A press on its background closes it.
#pragma once

#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include "dialogs/fixed_dialog.h"
#include "dialogs/pictures.h"

namespace vantor {

class App;

inline constexpr const char* kCopyrightLine = "\xc2\xa9 2026 The Vantor developers";

class SplashWindow : public FixedDialog {
  public:
    explicit SplashWindow(App& app);

    // Controls, in focus order.
    PictureView ImageWell1;
    Gtk::Label StaticText1;
    Gtk::Label StaticText2;

    // The link's colour, decided once when the window was built.
    Gdk::RGBA link_color() const { return link_color_; }

  protected:
    bool on_button_press_event(GdkEventButton* event) override;

  private:
    void StaticText2_Open();
    bool StaticText2_MouseDown(GdkEventButton* event);
    bool Event_MouseDown(GdkEventButton* event);

    App& app_;
    Gtk::EventBox link_;  // gives the link label its own presses
    Gdk::RGBA link_color_;
};

// True when the widget is drawn light on dark: the desktop's dark appearance.
bool is_dark_mode(Gtk::Widget& widget);

}  // namespace vantor
