#include "dialogs/about_window.h"

#include <gtkmm/stylecontext.h>

#include "system/config.h"

namespace vantor {

bool is_dark_mode(Gtk::Widget& widget) {
    // The theme's text colour tells: light text stands on a dark background.
    const auto text = widget.get_style_context()->get_color(Gtk::STATE_FLAG_NORMAL);
    const double luminance =
        0.2126 * text.get_red() + 0.7152 * text.get_green() + 0.0722 * text.get_blue();
    return luminance > 0.5;
}

AboutWindow::AboutWindow(PictureRef picture)
    : FixedDialog("Untitled", 264, 328), picture_(std::move(picture)) {
    set_name("about-window");
    picture_.set_name("picture");
    about_text_.set_name("about-text");
    website_link_.set_name("website-link");
    about_text_.set_text(std::string("Vantor\nv") + kShortVersion + "\n\n" + kCopyrightLine);
    about_text_.set_justify(Gtk::JUSTIFY_CENTER);
    about_text_.set_line_wrap(true);
    about_text_.set_max_width_chars(1);
    about_text_.set_yalign(0);

    place(picture_, 53, 20, 158, 161);
    place(about_text_, 25, 201, 212, 78);
    link_area_.add(website_link_);
    website_link_.show();
    place(link_area_, 47, 289, 168, 19);
    show_website_link();

    add_events(Gdk::BUTTON_PRESS_MASK);
    link_area_.signal_button_press_event().connect(
        sigc::mem_fun(*this, &AboutWindow::on_website_link_button_press));
}

void AboutWindow::show_website_link() {
    // Decided once, as the window is built: blue, or a light blue on dark.
    const char* color = is_dark_mode(*this) ? "#00B2EE" : "#0000FF";
    website_link_.set_markup(std::string("<span foreground=\"") + color +
                             "\" underline=\"single\">Vantor Website</span>");
}

bool AboutWindow::on_website_link_button_press(GdkEventButton* event) {
    if (event->type == GDK_BUTTON_PRESS && event->button == 1) website_clicked_.emit();
    return true;  // the press is the link's, not the window's
}

bool AboutWindow::on_button_press_event(GdkEventButton* event) {
    // A press on the background closes the window.
    if (event->type == GDK_BUTTON_PRESS && event->button == 1) {
        close();
        return true;
    }
    return FixedDialog::on_button_press_event(event);
}

}  // namespace vantor
