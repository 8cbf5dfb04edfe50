// The menu bar: File, Edit, Tools and Help, built from one table. Items are
// found by name; choosing one (by menu or shortcut) reports its name, and an
// item is available exactly while something handles its name.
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
    std::string_view name;      // what handlers find it by
    std::string_view text;      // the shown text; "_" marks the access key
    std::string_view shortcut;  // "Ctrl+" and one key, or empty
    MenuKind kind;
};

// The menus in order; the entries after a Menu entry are its items.
inline constexpr MenuEntry kMenuTable[] = {
    {"FileMenu", "File", "", MenuKind::Menu},
    {"FileClose", "Close Window", "Ctrl+W", MenuKind::Item},
    {"EditMenu", "_Edit", "", MenuKind::Menu},
    {"EditUndo", "_Undo", "Ctrl+Z", MenuKind::Item},
    {"UntitledMenu1", "-", "", MenuKind::Separator},
    {"EditCut", "Cu_t", "Ctrl+X", MenuKind::Item},
    {"EditCopy", "_Copy", "Ctrl+C", MenuKind::Item},
    {"EditPaste", "_Paste", "Ctrl+V", MenuKind::Item},
    {"EditClear", "_Delete", "", MenuKind::Item},
    {"UntitledMenu0", "-", "", MenuKind::Separator},
    {"menuPrefs", "Preferences...", "Ctrl+,", MenuKind::Item},
    {"EditSelectAll", "Select _All", "Ctrl+A", MenuKind::Item},
    {"ToolsMenu", "Tools", "", MenuKind::Menu},
    {"ToolsBlockpopupwindows", "Block pop-up windows", "", MenuKind::Check},
    {"HELPMenu", "Help", "", MenuKind::Menu},
    {"HelpHelp", "Help", "", MenuKind::Item},
    {"UntitledItem", "-", "", MenuKind::Separator},
    {"EditAboutVantor", "About Vantor", "", MenuKind::Item},
};

class MenuBar1 : public Gtk::MenuBar {
  public:
    // Says whether something handles a name now; asked whenever availability may change.
    using Handled = std::function<bool(std::string_view name)>;
    // Carries out the item of that name.
    using Command = std::function<void(const std::string& name)>;

    MenuBar1(const Glib::RefPtr<Gtk::AccelGroup>& accels, Handled handled, Command command);

    // The menu or item of that name; nullptr for none.
    Gtk::MenuItem* item(std::string_view name) const;

    // Makes every item available exactly while something handles it.
    void update_availability();

  private:
    Handled handled_;
    Command command_;
    std::map<std::string, Gtk::MenuItem*, std::less<>> items_;
};

}  // namespace vantor
