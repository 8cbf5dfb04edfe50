/*
 * Builds the menu bar from kMenuTable in one pass and keeps each widget by name. The Handled
 * callback decides which items are sensitive. Each Menu entry opens a new submenu, and the entries
 * that follow are appended to it; activating an item, by click or by accelerator, calls Command
 * with the item's name.
 */
#include "browser/menu_bar.h"

#include <gtkmm/checkmenuitem.h>
#include <gtkmm/menu.h>
#include <gtkmm/separatormenuitem.h>

namespace vantor {

namespace {

// "Ctrl+W" as a key and modifier.
void add_shortcut(Gtk::MenuItem& item, std::string_view shortcut,
                  const Glib::RefPtr<Gtk::AccelGroup>& accels) {
    // Only "Ctrl+" followed by exactly one character is understood; anything else, such as
    // "Ctrl+Shift+Z", gets no accelerator.
    constexpr std::string_view kCtrl = "Ctrl+";
    if (shortcut.substr(0, kCtrl.size()) != kCtrl || shortcut.size() != kCtrl.size() + 1) return;
    const char key = shortcut.back();
    // The character is lowercased so that "Ctrl+W" matches the key pressed without Shift.
    const guint keyval = gdk_unicode_to_keyval(static_cast<guint32>(g_ascii_tolower(key)));
    item.add_accelerator("activate", accels, keyval, Gdk::CONTROL_MASK, Gtk::ACCEL_VISIBLE);
}

}  // namespace

MenuBar1::MenuBar1(const Glib::RefPtr<Gtk::AccelGroup>& accels, Handled handled, Command command)
    : handled_(std::move(handled)), command_(std::move(command)) {
    set_name("MenuBar1");
    // This is the current submenu. The table begins with a Menu entry, so it is set before any
    // item is appended to it.
    Gtk::Menu* menu = nullptr;
    for (const auto& entry : kMenuTable) {
        Gtk::MenuItem* item = nullptr;
        switch (entry.kind) {
            case MenuKind::Menu: {
                // Passing true lets an underscore in the text mark the access key.
                item = Gtk::manage(new Gtk::MenuItem(Glib::ustring(std::string(entry.text)), true));
                menu = Gtk::manage(new Gtk::Menu);
                menu->set_accel_group(accels);
                item->set_submenu(*menu);
                // What is available depends on the focus at the moment the menu opens.
                menu->signal_show().connect(sigc::mem_fun(*this, &MenuBar1::update_availability));
                append(*item);
                break;
            }
            case MenuKind::Separator:
                item = Gtk::manage(new Gtk::SeparatorMenuItem);
                break;
            case MenuKind::Check:
                item = Gtk::manage(
                    new Gtk::CheckMenuItem(Glib::ustring(std::string(entry.text)), true));
                break;
            case MenuKind::Item:
                item = Gtk::manage(new Gtk::MenuItem(Glib::ustring(std::string(entry.text)), true));
                break;
        }
        item->set_name(Glib::ustring(std::string(entry.name)));
        items_.emplace(entry.name, item);
        // Menu headers are already in the bar and take no shortcut or command.
        if (entry.kind == MenuKind::Menu) continue;
        if (!entry.shortcut.empty()) add_shortcut(*item, entry.shortcut, accels);
        if (entry.kind != MenuKind::Separator) {
            item->signal_activate().connect(
                [this, name = std::string(entry.name)] { command_(name); });
        }
        menu->append(*item);
    }
    show_all();
    // Sets the starting availability before any menu has been opened.
    update_availability();
}

Gtk::MenuItem* MenuBar1::item(std::string_view name) const {
    const auto found = items_.find(name);
    return found == items_.end() ? nullptr : found->second;
}

void MenuBar1::update_availability() {
    // Menus and separators are skipped; every other item is sensitive exactly while handled_
    // returns true for its name.
    for (const auto& entry : kMenuTable) {
        if (entry.kind == MenuKind::Item || entry.kind == MenuKind::Check)
            item(entry.name)->set_sensitive(handled_(entry.name));
    }
}

}  // namespace vantor
