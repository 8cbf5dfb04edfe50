#include "windows/page_controls.h"

namespace vantor {

namespace {

// The mouse's thumb buttons, as X numbers them.
constexpr guint kBackButton = 8;
constexpr guint kForwardButton = 9;

}  // namespace

PageControls::PageControls(Gtk::Window& window, WebView& view, Gtk::Widget& hidden_in_full_screen,
                           const std::string& zoom_file,
                           PageContextMenu::OpenInBrowser open_in_browser)
    : window_(window),
      view_(view),
      hidden_in_full_screen_(hidden_in_full_screen),
      find_bar_(view),
      zoom_(view, zoom_file),
      printer_(view, window),
      context_menu_(view, std::move(open_in_browser)) {
    // Before the window's own handling, which hands the key to the page.
    window.signal_key_press_event().connect(
        sigc::mem_fun(*this, &PageControls::on_window_key_press_first), false);
    // After it: the page had the key and did not take it, and WebKit sent it
    // on to the window.
    window.signal_key_press_event().connect(
        sigc::mem_fun(*this, &PageControls::on_window_key_press), true);
    window.signal_window_state_event().connect(sigc::mem_fun(*this, &PageControls::on_window_state),
                                               false);
    view.widget().signal_button_press_event().connect(
        sigc::mem_fun(*this, &PageControls::on_view_button_press), false);
    view.widget().signal_scroll_event().connect(sigc::mem_fun(*this, &PageControls::on_view_scroll),
                                                false);
}

PageControls::~PageControls() = default;

bool PageControls::carry_out(BrowserCommand command) {
    switch (command) {
        case BrowserCommand::None:
            return false;
        case BrowserCommand::Reload:
            view_.reload();
            return true;
        case BrowserCommand::ReloadBypassingCache:
            view_.reload(true);
            return true;
        case BrowserCommand::Back:
            return view_.go_back();
        case BrowserCommand::Forward:
            return view_.go_forward();
        case BrowserCommand::ZoomIn:
            zoom_.zoom_in();
            return true;
        case BrowserCommand::ZoomOut:
            zoom_.zoom_out();
            return true;
        case BrowserCommand::ZoomReset:
            zoom_.reset();
            return true;
        case BrowserCommand::FullScreen:
            if (full_screen_)
                window_.unfullscreen();
            else
                window_.fullscreen();
            return true;
        case BrowserCommand::Escape:
            if (full_screen_) {
                window_.unfullscreen();
                return true;
            }
            if (find_bar_.is_open()) {
                find_bar_.close();
                return true;
            }
            return false;
        case BrowserCommand::Print:
            printer_.print();
            return true;
        case BrowserCommand::Find:
            find_bar_.open();
            return true;
        case BrowserCommand::FindNext:
        case BrowserCommand::FindPrevious:
            if (!find_bar_.is_open()) {
                find_bar_.open();
            } else if (command == BrowserCommand::FindNext) {
                find_bar_.find_next();
            } else {
                find_bar_.find_previous();
            }
            return true;
    }
    return false;
}

bool PageControls::on_window_key_press_first(GdkEventKey* event) {
    // The web view reports arrow keys as taken whatever the page did with
    // them (so that they never move the focus out of the page), so Alt+Left
    // and Alt+Right would never come back from it: they go first.
    const auto command = browser_command(*event);
    if (command == BrowserCommand::Back || command == BrowserCommand::Forward)
        return carry_out(command);
    return false;
}

bool PageControls::on_window_key_press(GdkEventKey* event) {
    return carry_out(browser_command(*event));
}

bool PageControls::on_view_button_press(GdkEventButton* event) {
    if (event->type != GDK_BUTTON_PRESS) return false;
    if (event->button == kBackButton) return carry_out(BrowserCommand::Back);
    if (event->button == kForwardButton) return carry_out(BrowserCommand::Forward);
    return false;
}

bool PageControls::on_view_scroll(GdkEventScroll* event) {
    if ((event->state & gtk_accelerator_get_default_mod_mask()) != GDK_CONTROL_MASK) return false;
    switch (event->direction) {
        case GDK_SCROLL_UP:
            zoom_.zoom_in();
            break;
        case GDK_SCROLL_DOWN:
            zoom_.zoom_out();
            break;
        case GDK_SCROLL_SMOOTH:
            // A touchpad scrolls in fractions: a step per wheel notch's worth.
            scrolled_ += event->delta_y;
            for (; scrolled_ <= -1; scrolled_ += 1)
                zoom_.zoom_in();
            for (; scrolled_ >= 1; scrolled_ -= 1)
                zoom_.zoom_out();
            break;
        default:
            break;
    }
    return true;  // Ctrl+scroll zooms and never scrolls the page as well
}

bool PageControls::on_window_state(GdkEventWindowState* event) {
    if (!(event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN)) return false;
    full_screen_ = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    // F11 and the page's own requests (a video's full-screen button) alike.
    hidden_in_full_screen_.set_visible(!full_screen_);
    return false;
}

}  // namespace vantor
