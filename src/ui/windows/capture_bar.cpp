/*
 * Shows the bar while the view reports any capture and hides it otherwise. Its words are built
 * from the page's site name and the kinds captured, and pressing Stop asks the view to end the
 * capture.
 */
#include "windows/capture_bar.h"

#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include "site_permissions.h"

namespace vantor {

namespace {

constexpr int kStop = 1;

}  // namespace

CaptureBar::CaptureBar(WebView& view) : view_(view) {
    set_name("capture-bar");
    set_message_type(Gtk::MESSAGE_INFO);
    text_.set_name("capture-notice");
    text_.set_line_wrap(true);
    text_.set_xalign(0.0f);
    dynamic_cast<Gtk::Container*>(get_content_area())->add(text_);
    text_.show();
    add_button("_Stop", kStop)->set_name("capture-stop");
    // Keeps a show_all on the window from revealing the bar; only on_capture_changed shows it.
    set_no_show_all(true);
    hide();
    view_.signal_capture_changed().connect(sigc::mem_fun(*this, &CaptureBar::on_capture_changed));
    // Run once here so that a capture already going when the bar is made shows at once.
    on_capture_changed(view_.capture());
}

void CaptureBar::on_capture_changed(const Capture& capture) {
    if (!capture.any()) {
        notice_.clear();
        // The Stop button that had the keyboard gives it back to the page.
        auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
        Gtk::Widget* focus = window != nullptr ? window->get_focus() : nullptr;
        // The focus is read before hide(), while the Stop button may still hold it.
        const bool focus_in_bar = focus != nullptr && focus->is_ancestor(*this);
        hide();
        if (focus_in_bar) view_.widget().grab_focus();
        return;
    }
    notice_ = capture_notice(site_name(site_origin(view_.uri())), capture.kinds());
    text_.set_text(notice_);
    get_accessible()->set_name(notice_);
    show();
}

void CaptureBar::on_response(int response) {
    Gtk::InfoBar::on_response(response);
    // The base handler runs first; any other response leaves the capture alone.
    if (response == kStop) view_.stop_capture();
}

}  // namespace vantor
