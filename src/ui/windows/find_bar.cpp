#include "windows/find_bar.h"

#include <gtkmm/revealer.h>

namespace vantor {

namespace {

// Past this many matches the count says "more than"; counting every match of
// a single letter in a long page would keep the web process busy for nothing.
constexpr unsigned kMaxMatches = 1000;

std::string matches_text(unsigned count) {
    if (count == 0) return "Not found";
    if (count == 1) return "1 match";
    if (count > kMaxMatches) return "More than " + std::to_string(kMaxMatches) + " matches";
    return std::to_string(count) + " matches";
}

}  // namespace

FindBar::FindBar(WebView& view) : view_(view) {
    set_name("find-bar");
    entry_.set_name("find-entry");
    entry_.set_placeholder_text("Find in page");
    entry_.set_width_chars(30);
    result_.set_name("find-result");
    result_.set_width_chars(12);
    result_.set_xalign(0);
    box_.pack_start(entry_, Gtk::PACK_SHRINK);
    box_.pack_start(result_, Gtk::PACK_SHRINK);
    add(box_);
    set_show_close_button(true);
    // The bar appears at once. Sliding in, its field would reach the screen
    // only at the next frame, and what is typed before that (Ctrl+F and the
    // word right after, on a busy machine) would be lost.
    if (auto* revealer = dynamic_cast<Gtk::Revealer*>(Gtk::SearchBar::get_child()))
        revealer->set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_NONE);
    connect_entry(entry_);

    // A screen reader names the field and reads the result as its description.
    AtkObject* field = entry_.get_accessible()->gobj();
    AtkObject* result = result_.get_accessible()->gobj();
    atk_object_set_name(field, "Find in page");
    atk_object_add_relationship(field, ATK_RELATION_DESCRIBED_BY, result);
    atk_object_add_relationship(result, ATK_RELATION_DESCRIPTION_FOR, field);

    entry_.signal_search_changed().connect(sigc::mem_fun(*this, &FindBar::on_entry_search_changed));
    entry_.signal_activate().connect(sigc::mem_fun(*this, &FindBar::find_next));
    entry_.signal_next_match().connect(sigc::mem_fun(*this, &FindBar::find_next));
    entry_.signal_previous_match().connect(sigc::mem_fun(*this, &FindBar::find_previous));
    entry_.signal_key_press_event().connect(sigc::mem_fun(*this, &FindBar::on_entry_key_press),
                                            false);
    property_search_mode_enabled().signal_changed().connect(
        sigc::mem_fun(*this, &FindBar::on_search_mode_changed));

    view_.signal_found().connect(sigc::mem_fun(*this, &FindBar::on_view_found));
    view_.signal_not_found().connect(sigc::mem_fun(*this, &FindBar::on_view_not_found));
    view_.signal_matches_counted().connect(sigc::mem_fun(*this, &FindBar::on_view_matches_counted));
    show_all();
}

FindBar::~FindBar() = default;

void FindBar::open() {
    set_search_mode(true);
    entry_.grab_focus();  // selects the text, so typing replaces it
}

void FindBar::close() {
    set_search_mode(false);
}

void FindBar::find_next() {
    if (entry_.get_text_length() > 0) view_.find_next();
}

void FindBar::find_previous() {
    if (entry_.get_text_length() > 0) view_.find_previous();
}

void FindBar::on_entry_search_changed() {
    const std::string text = entry_.get_text();
    if (text.empty()) {
        view_.stop_finding();
        show_result("", false);
        return;
    }
    view_.find(text, kMaxMatches);
}

bool FindBar::on_entry_key_press(GdkEventKey* event) {
    // Enter is the entry's own "activate"; with Shift it goes backwards.
    const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter ||
                       event->keyval == GDK_KEY_ISO_Enter;
    if (enter && (event->state & gtk_accelerator_get_default_mod_mask()) == GDK_SHIFT_MASK) {
        find_previous();
        return true;
    }
    return false;
}

void FindBar::on_search_mode_changed() {
    if (get_search_mode()) return;
    // Closed: the page loses its highlights and gets the keys again.
    view_.stop_finding();
    show_result("", false);
    view_.widget().grab_focus();
}

void FindBar::on_view_found() {
    entry_.get_style_context()->remove_class("error");
}

void FindBar::on_view_not_found() {
    show_result(matches_text(0), true);
}

void FindBar::on_view_matches_counted(unsigned count) {
    // A count that comes back after the bar was emptied or closed is stale.
    if (entry_.get_text_length() == 0 || !is_open()) return;
    show_result(matches_text(count), count == 0);
}

void FindBar::show_result(const std::string& text, bool failed) {
    result_.set_text(text);
    atk_object_set_description(entry_.get_accessible()->gobj(), text.c_str());
    auto style = entry_.get_style_context();
    if (failed)
        style->add_class("error");
    else
        style->remove_class("error");
}

}  // namespace vantor
