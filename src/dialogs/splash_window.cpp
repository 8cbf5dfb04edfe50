/*
 * Builds the About window, colours its link for a light or dark theme, and routes presses. A left
 * press on the link opens the download page and stops there. A left press anywhere else in the
 * window closes it.
 */
#include "dialogs/splash_window.h"

#include <gtkmm/stylecontext.h>

#include "app/app.h"
#include "config.h"

namespace vantor {

bool is_dark_mode(Gtk::Widget& widget) {
    // The theme's text colour tells: light text stands on a dark background.
    const auto text = widget.get_style_context()->get_color(Gtk::STATE_FLAG_NORMAL);
    const double luminance =
        0.2126 * text.get_red() + 0.7152 * text.get_green() + 0.0722 * text.get_blue();
    return luminance > 0.5;
}

SplashWindow::SplashWindow(App& app)
    : FixedDialog("Untitled", 264, 328), ImageWell1(app.vntr152()), app_(app) {
    StaticText1.set_text(std::string("Vantor\nv") + kShortVersion + "\n\n" + kCopyrightLine);
    StaticText1.set_justify(Gtk::JUSTIFY_CENTER);
    StaticText1.set_line_wrap(true);
    StaticText1.set_max_width_chars(1);
    StaticText1.set_yalign(0);

    place(ImageWell1, 53, 20, 158, 161);
    place(StaticText1, 25, 201, 212, 78);
    // The label sits in an event box because a label alone gets no presses.
    link_.add(StaticText2);
    StaticText2.show();
    place(link_, 47, 289, 168, 19);
    StaticText2_Open();

    // Without this mask the window gets no background presses to close on.
    add_events(Gdk::BUTTON_PRESS_MASK);
    link_.signal_button_press_event().connect(
        sigc::mem_fun(*this, &SplashWindow::StaticText2_MouseDown));
}

void SplashWindow::StaticText2_Open() {
    // Blue on a light theme. On a dark theme it is 0, 178, 238 scaled by 257 to 16-bit channels,
    // and the division by 257 below gives back 178 and 238 for the markup.
    link_color_.set_rgba_u(0, 0, 0xffff);
    if (is_dark_mode(*this)) link_color_.set_rgba_u(0, 178 * 257, 238 * 257);
    // Room for "#", six hex digits and the terminating NUL.
    char color[8];
    g_snprintf(color, sizeof color, "#%02X%02X%02X",
               static_cast<unsigned>(link_color_.get_red_u() / 257),
               static_cast<unsigned>(link_color_.get_green_u() / 257),
               static_cast<unsigned>(link_color_.get_blue_u() / 257));
    StaticText2.set_markup(std::string("<span foreground=\"") + color +
                           "\" underline=\"single\">Vantor Website</span>");
}

bool SplashWindow::StaticText2_MouseDown(GdkEventButton* event) {
    if (event->type == GDK_BUTTON_PRESS && event->button == 1) app_.open_download_page();
    // Returning true keeps the press from reaching the window's handler, which would otherwise
    // close the window as well.
    return true;  // the press is the link's, not the window's
}

bool SplashWindow::on_button_press_event(GdkEventButton* event) {
    if (Event_MouseDown(event)) return true;
    return FixedDialog::on_button_press_event(event);
}

bool SplashWindow::Event_MouseDown(GdkEventButton* event) {
    // Other buttons and event types pass to FixedDialog's handler.
    if (event->type != GDK_BUTTON_PRESS || event->button != 1) return false;
    close();
    return true;
}

}  // namespace vantor
