// Find in page: a search bar above the page. Typing finds as the user types,
// Enter and Shift+Enter go to the next and the previous match, the number of
// matches or "Not found" stands beside the entry (a screen reader reads it as
// the entry's description), and Escape closes the bar and gives the focus back
// to the page.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/searchbar.h>
#include <gtkmm/searchentry.h>

#include <string>

#include "web/web_view.h"

namespace vantor {

class FindBar : public Gtk::SearchBar {
  public:
    explicit FindBar(WebView& view);
    ~FindBar() override;

    // Shows the bar with its text selected, ready to type over.
    void open();
    void close();
    bool is_open() const { return get_search_mode(); }
    // The next or previous match of the text in the bar; nothing without text.
    void find_next();
    void find_previous();

  private:
    void on_entry_search_changed();
    bool on_entry_key_press(GdkEventKey* event);
    void on_search_mode_changed();
    void on_view_found();
    void on_view_not_found();
    void on_view_matches_counted(unsigned count);
    void show_result(const std::string& text, bool failed);

    WebView& view_;
    Gtk::Box box_{Gtk::ORIENTATION_HORIZONTAL, 6};
    Gtk::SearchEntry entry_;
    Gtk::Label result_;
};

}  // namespace vantor
