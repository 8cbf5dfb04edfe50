/*
 * Provides the base of the page bars and a helper that finds GTK's own info-bar close button.
 * show_close_button() switches that button on, then searches the widget tree for a button with the
 * "close" style class and gives it a tooltip and an accessible name. PageBar holds one wrapping
 * label, starts hidden and out of reach of show_all(). tell() shows it with a text, and go() hides
 * it and returns the keyboard to the page.
 */
#include "windows/page_bar.h"

#include <gtkmm/window.h>

namespace vantor {

namespace {

// Depth-first search that returns the first button with the "close" style class. forall also
// visits a container's internal children, where an info bar keeps its own close button. The result
// is nullptr when there is none.
GtkWidget* close_button(GtkWidget* root) {
    if (GTK_IS_BUTTON(root) &&
        gtk_style_context_has_class(gtk_widget_get_style_context(root), "close")) {
        return root;
    }
    if (!GTK_IS_CONTAINER(root)) return nullptr;
    GList* children = nullptr;
    // The children are gathered into a list before searching. The list is freed afterwards; the
    // widgets themselves are untouched.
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

GtkWidget* show_close_button(Gtk::InfoBar& bar, const std::string& tooltip) {
    bar.set_show_close_button(true);
    // The search runs only after the close button is switched on. If none is found, nothing is
    // named and nullptr is returned.
    GtkWidget* close = close_button(GTK_WIDGET(bar.gobj()));
    if (close != nullptr) {
        gtk_widget_set_tooltip_text(close, tooltip.c_str());
        atk_object_set_name(gtk_widget_get_accessible(close), "Close");
    }
    return close;
}

PageBar::PageBar(Gtk::Widget& page, const std::string& name, Gtk::MessageType type) : page_(page) {
    set_name(name);
    set_message_type(type);
    text_.set_line_wrap(true);
    text_.set_xalign(0.0f);
    dynamic_cast<Gtk::Container*>(get_content_area())->add(text_);
    text_.show();
    // no_show_all keeps the window's show_all() from showing an empty bar.
    set_no_show_all(true);
    hide();
}

void PageBar::add_close_button(const std::string& tooltip) {
    show_close_button(*this, tooltip);
}

void PageBar::tell(const std::string& text) {
    text_.set_text(text);
    // Screen readers read the same text as the bar's name.
    get_accessible()->set_name(text);
    show();
}

void PageBar::go() {
    // A hidden bar is left alone, so the focus is not moved.
    if (!get_visible()) return;
    auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
    Gtk::Widget* focus = window != nullptr ? window->get_focus() : nullptr;
    // The focus is checked before hide(), and the page takes it only if it was in the bar.
    const bool focus_in_bar = focus != nullptr && focus->is_ancestor(*this);
    hide();
    if (focus_in_bar) page_.grab_focus();
}

}  // namespace vantor
