#include "windows/permission_bar.h"

#include <gdk/gdkx.h>
#include <gtkmm/window.h>

#include "windows/page_bar.h"

namespace vantor {

namespace {

constexpr int kAllow = 1;
constexpr int kDeny = 2;

bool on_x11(GdkWindow* window) {
    return window != nullptr && GDK_IS_X11_DISPLAY(gdk_window_get_display(window));
}

}  // namespace

PermissionBar::PermissionBar(PermissionPrompt& prompt, Gtk::Widget& page)
    : prompt_(prompt), page_(page) {
    set_name("permission-bar");
    set_message_type(Gtk::MESSAGE_QUESTION);
    text_.set_name("permission-question");
    text_.set_line_wrap(true);
    text_.set_xalign(0.0f);
    dynamic_cast<Gtk::Container*>(get_content_area())->add(text_);
    text_.show();
    // Deny before Allow, the way the desktop orders a choice.
    deny_ = add_button("Deny", kDeny);
    deny_->set_name("permission-deny");
    allow_ = add_button("Allow", kAllow);
    allow_->set_name("permission-allow");
    // Closing answers nothing: the request is not granted, and the site asks
    // again another time.
    if (GtkWidget* close = show_close_button(*this, "Decide later"))
        gtk_widget_set_name(close, "permission-close");
    set_no_show_all(true);
    hide();
    prompt_.signal_question_changed().connect(
        sigc::mem_fun(*this, &PermissionBar::on_question_changed));
}

PermissionBar::~PermissionBar() {
    key_press_.disconnect();
    focus_moved_.disconnect();
}

void PermissionBar::on_hierarchy_changed(Gtk::Widget* previous_toplevel) {
    Gtk::InfoBar::on_hierarchy_changed(previous_toplevel);
    key_press_.disconnect();
    focus_moved_.disconnect();
    auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
    if (window == nullptr) return;
    // Before the window's own handling, which gives keys to the page.
    key_press_ = window->signal_key_press_event().connect(
        sigc::mem_fun(*this, &PermissionBar::on_window_key_press), false);
    focus_moved_ =
        window->signal_set_focus().connect([this](Gtk::Widget*) { on_focus_moved(); }, true);
}

void PermissionBar::on_question_changed() {
    if (!prompt_.question().empty()) {
        ask(prompt_.question());
        return;
    }
    // A button of the bar that had the keyboard gives it back to the page,
    // where the Edit menu's commands and the page's keys work.
    const bool focus_in_bar = keyboard_in_bar();
    hide();
    if (focus_in_bar) page_.grab_focus();
}

void PermissionBar::ask(const std::string& question) {
    const bool on_show = get_mapped();
    const bool another = question != question_;
    question_ = question;
    refusal_ = std::string(prompt_.refusal().empty() ? "Deny" : prompt_.refusal());
    text_.set_text(question);
    get_accessible()->set_name(question);
    label_buttons();
    // A bar that comes on screen starts its delay as it does (on_map); another
    // question in the bar on show is as new to the user.
    show();
    if (on_show && another) start_delay();
}

void PermissionBar::on_map() {
    Gtk::InfoBar::on_map();
    start_delay();
}

void PermissionBar::start_delay() {
    // The window's own, which hears of its property changes, as the X server's
    // time is asked through one.
    auto* toplevel = get_toplevel();
    GdkWindow* window =
        toplevel != nullptr && toplevel->get_window() ? toplevel->get_window()->gobj() : nullptr;
    // Asked of the X server itself: the times of input events are its own.
    asked_at_server_ = on_x11(window) ? gdk_x11_get_server_time(window) : 0;
    // Taken once the server has answered, never before its time: when
    // takes_answers() says yes, an event of the server's is late enough too.
    asked_at_ = g_get_monotonic_time();
}

bool PermissionBar::too_soon() const {
    GdkEvent* event = gtk_get_current_event();
    const guint32 event_time = event != nullptr ? gdk_event_get_time(event) : GDK_CURRENT_TIME;
    if (event != nullptr) gdk_event_free(event);
    if (asked_at_server_ != 0 && event_time != GDK_CURRENT_TIME) {
        // When the user acted, not when the program got to it.
        return static_cast<gint32>(event_time - asked_at_server_) < kPermissionBarDelayMs;
    }
    return !takes_answers();
}

bool PermissionBar::takes_answers() const {
    return get_mapped() &&
           g_get_monotonic_time() - asked_at_ >= gint64{kPermissionBarDelayMs} * 1000;
}

void PermissionBar::on_hide() {
    question_.clear();
    Gtk::InfoBar::on_hide();
}

void PermissionBar::on_response(int response) {
    Gtk::InfoBar::on_response(response);
    // Too soon to be meant for the question: the question stands.
    if (too_soon()) return;
    // The close button and Escape answer nothing.
    prompt_.answer(response == kAllow  ? PermissionPrompt::Choice::Allow
                   : response == kDeny ? PermissionPrompt::Choice::Deny
                                       : PermissionPrompt::Choice::Dismiss);
}

bool PermissionBar::on_window_key_press(GdkEventKey* event) {
    const guint modifiers =
        event->state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK);
    if (event->keyval != GDK_KEY_F6 || modifiers != 0 || !get_visible()) return false;
    if (keyboard_in_bar()) {
        page_.grab_focus();
    } else {
        deny_->grab_focus();
    }
    return true;
}

bool PermissionBar::keyboard_in_bar() const {
    auto* window = dynamic_cast<const Gtk::Window*>(get_toplevel());
    const Gtk::Widget* focus = window != nullptr ? window->get_focus() : nullptr;
    return focus != nullptr && focus->is_ancestor(const_cast<PermissionBar&>(*this));
}

void PermissionBar::on_focus_moved() {
    const bool in_bar = keyboard_in_bar();
    if (in_bar == shortcuts_) return;
    shortcuts_ = in_bar;
    label_buttons();
}

void PermissionBar::label_buttons() {
    // A button's shortcut is the window's as long as its label has one, so
    // the labels have theirs only while the keyboard is in the bar.
    const std::string mark = shortcuts_ ? "_" : "";
    allow_->set_use_underline(shortcuts_);
    allow_->set_label(mark + "Allow");
    deny_->set_use_underline(shortcuts_);
    deny_->set_label(mark + refusal_);
}

}  // namespace vantor
