// The menu bar: File, Edit, Tools and Help, built from one table. Choosing an
// item (by menu or shortcut) reports its action, and an item is available
// exactly while something handles its action.
#pragma once

#include <gtkmm/accelgroup.h>
#include <gtkmm/menubar.h>
#include <gtkmm/menuitem.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vantor {

enum class MenuKind { Menu, Item, Separator, Check };

struct MenuEntry {
    std::string_view action;    // what the item does; a menu's own name; empty for a separator
    std::string_view text;      // the shown text; "_" marks the access key
    std::string_view shortcut;  // "Ctrl+" and one key, or empty
    MenuKind kind;
};

// The menus in order; the entries after a Menu entry are its items. An item
// is found by its action, which is also its widget name.
inline constexpr MenuEntry kMenuTable[] = {
    {"file-menu", "File", "", MenuKind::Menu},
    {"close-window", "Close Window", "Ctrl+W", MenuKind::Item},
    {"edit-menu", "_Edit", "", MenuKind::Menu},
    {"undo", "_Undo", "Ctrl+Z", MenuKind::Item},
    {"", "-", "", MenuKind::Separator},
    {"cut", "Cu_t", "Ctrl+X", MenuKind::Item},
    {"copy", "_Copy", "Ctrl+C", MenuKind::Item},
    {"paste", "_Paste", "Ctrl+V", MenuKind::Item},
    {"delete", "_Delete", "", MenuKind::Item},
    {"", "-", "", MenuKind::Separator},
    {"preferences", "Preferences...", "Ctrl+,", MenuKind::Item},
    {"select-all", "Select _All", "Ctrl+A", MenuKind::Item},
    {"tools-menu", "Tools", "", MenuKind::Menu},
    {"block-popups", "Block pop-up windows", "", MenuKind::Check},
    {"help-menu", "Help", "", MenuKind::Menu},
    {"help", "Help", "", MenuKind::Item},
    {"", "-", "", MenuKind::Separator},
    {"about", "About Vantor", "", MenuKind::Item},
};

// The key and modifiers of a shortcut of the table ("Ctrl+W"); no key (0)
// for an empty shortcut.
struct Shortcut {
    guint key = 0;
    Gdk::ModifierType modifiers{};
};
Shortcut parse_shortcut(std::string_view shortcut);

// The shortcut as GTK's accelerators name it ("<Control>w"), for actions of
// the application; empty for none.
std::string accelerator_name(std::string_view shortcut);

class MenuBar : public Gtk::MenuBar {
  public:
    // Says whether something carries out an action now; asked whenever
    // availability may change.
    using Handled = std::function<bool(std::string_view action)>;
    // Carries out an action.
    using Command = std::function<void(const std::string& action)>;

    MenuBar(const Glib::RefPtr<Gtk::AccelGroup>& accels, Handled handled, Command command);

    // The menu or item of that action or menu name; nullptr for none.
    Gtk::MenuItem* item(std::string_view action) const;

    // Makes every item available exactly while something handles its action.
    void update_availability();

    // Shows the state of a check item without carrying out its action.
    void show_checked(std::string_view action, bool checked);

  private:
    Handled handled_;
    Command command_;
    std::map<std::string, Gtk::MenuItem*, std::less<>> items_;
    bool showing_state_ = false;  // set_active() activates the item: not the user's choice
};

}  // namespace vantor
