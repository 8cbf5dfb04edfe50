#include "windows/permission_bar.h"

#include <gtkmm/button.h>
#include <gtkmm/window.h>

namespace vantor {

namespace {

constexpr int kAllow = 1;
constexpr int kDeny = 2;

// The bar's own close button, which it names for no one.
GtkWidget* close_button(GtkWidget* root) {
    if (GTK_IS_BUTTON(root) &&
        gtk_style_context_has_class(gtk_widget_get_style_context(root), "close")) {
        return root;
    }
    if (!GTK_IS_CONTAINER(root)) return nullptr;
    GList* children = nullptr;
    gtk_container_forall(
        GTK_CONTAINER(root),
        [](GtkWidget* child, gpointer list) {
            *static_cast<GList**>(list) = g_list_append(*static_cast<GList**>(list), child);
        },
        &children);
    GtkWidget* found = nullptr;
    for (GList* each = children; each != nullptr && found == nullptr; each = each->next)
        found = close_button(GTK_WIDGET(each->data));
    g_list_free(children);
    return found;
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
    add_button("_Deny", kDeny)->set_name("permission-deny");
    add_button("_Allow", kAllow)->set_name("permission-allow");
    // Closing answers nothing: the request is not granted, and the site asks
    // again another time.
    set_show_close_button(true);
    if (GtkWidget* close = close_button(GTK_WIDGET(gobj()))) {
        gtk_widget_set_name(close, "permission-close");
        gtk_widget_set_tooltip_text(close, "Decide later");
        atk_object_set_name(gtk_widget_get_accessible(close), "Close");
    }
    set_no_show_all(true);
    hide();
    prompt_.signal_question_changed().connect(
        sigc::mem_fun(*this, &PermissionBar::on_question_changed));
}

void PermissionBar::on_question_changed() {
    if (!prompt_.question().empty()) {
        ask(prompt_.question());
        return;
    }
    // A button of the bar that had the keyboard gives it back to the page,
    // where the Edit menu's commands and the page's keys work.
    auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
    Gtk::Widget* focus = window != nullptr ? window->get_focus() : nullptr;
    const bool focus_in_bar = focus != nullptr && focus->is_ancestor(*this);
    hide();
    if (focus_in_bar) page_.grab_focus();
}

void PermissionBar::ask(const std::string& question) {
    question_ = question;
    text_.set_text(question);
    get_accessible()->set_name(question);
    show();
}

void PermissionBar::on_hide() {
    question_.clear();
    Gtk::InfoBar::on_hide();
}

void PermissionBar::on_response(int response) {
    Gtk::InfoBar::on_response(response);
    // The close button and Escape answer nothing.
    prompt_.answer(response == kAllow  ? PermissionPrompt::Choice::Allow
                   : response == kDeny ? PermissionPrompt::Choice::Deny
                                       : PermissionPrompt::Choice::Dismiss);
}

}  // namespace vantor
