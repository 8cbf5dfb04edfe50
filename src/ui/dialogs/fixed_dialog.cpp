/*
 * Gives the program's dialogs a fixed-size window. The constructor installs a once-per-process
 * stylesheet that shrinks entries and buttons, tags the window with the class that stylesheet
 * targets, and holds a size-locked Area. Subclasses call place() for each control and
 * set_tab_order() for the path that on_key_press_event walks in place of GTK's own focus chain.
 */
#include "dialogs/fixed_dialog.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>

namespace vantor {

namespace {

// Entries and buttons at their laid-out heights (22 and 20 pixels): the theme's
// minimum heights and paddings would make them taller than their places.
constexpr const char* kCompactCss = R"css(
.vantor-dialog entry { min-height: 0; padding-top: 0; padding-bottom: 0; }
.vantor-dialog button { min-height: 0; padding-top: 0; padding-bottom: 0; }
)css";

void install_compact_style() {
    // A process-wide guard: a single provider on the default screen styles every window that
    // carries the vantor-dialog class.
    static bool installed = false;
    if (installed) return;
    installed = true;
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data(kCompactCss);
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), provider,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

FixedDialog::FixedDialog(const Glib::ustring& title, int width, int height)
    : fixed_(width, height) {
    install_compact_style();
    get_style_context()->add_class("vantor-dialog");
    set_title(title);
    set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
    set_resizable(false);
    set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
    add(fixed_);
    fixed_.show();
}

void FixedDialog::show_modal() {
    set_modal(true);
    show();
    present();  // the answer is typed here, so the focus comes here
}

void FixedDialog::place(Gtk::Widget& widget, int left, int top, int width, int height) {
    widget.set_size_request(width, height);
    fixed_.put(widget, left, top);
    widget.show();
}

bool FixedDialog::on_key_press_event(GdkEventKey* event) {
    const bool tab = event->keyval == GDK_KEY_Tab || event->keyval == GDK_KEY_KP_Tab ||
                     event->keyval == GDK_KEY_ISO_Left_Tab;
    const auto mods = event->state & gtk_accelerator_get_default_mod_mask();
    // Only plain Tab or Shift+Tab, with a non-empty order, is taken over; Ctrl+Tab and the like go
    // on to GTK.
    if (tab && !tab_order_.empty() && (mods & ~GDK_SHIFT_MASK) == 0) {
        const bool back = event->keyval == GDK_KEY_ISO_Left_Tab || (mods & GDK_SHIFT_MASK);
        const auto count = static_cast<long>(tab_order_.size());
        auto at = std::find(tab_order_.begin(), tab_order_.end(), get_focus()) - tab_order_.begin();
        // When the focus is outside the list, forward starts at -1 so the first step lands on the
        // first widget, and backward starts at 0 so it lands on the last.
        if (at == count) at = back ? 0 : -1;
        for (long step = 1; step <= count; ++step) {
            // Wraps both ways: with a count of 3, going back from index 0 gives (-1 % 3 + 3) % 3 =
            // 2.
            auto* next = tab_order_[static_cast<std::size_t>(
                ((at + (back ? -step : step)) % count + count) % count)];
            // Hidden, insensitive and unfocusable widgets are skipped; if every one is skipped,
            // GTK handles the key.
            if (next->get_sensitive() && next->get_visible() && next->get_can_focus()) {
                next->grab_focus();
                return true;
            }
        }
    }
    return Gtk::Window::on_key_press_event(event);
}

}  // namespace vantor
