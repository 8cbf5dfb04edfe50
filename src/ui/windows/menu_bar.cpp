/*
 * Builds the menu bar from kMenuTable in one pass, adds a GTK accelerator for each "Ctrl+"
 * shortcut, and keeps every item with an action so that its sensitivity and check state can be set
 * later. Availability is asked of the Handled callback once the bar is built and again each time a
 * menu opens. Activating an item passes its action to the Command callback, except while
 * show_checked() is setting a check item.
 */
#include "windows/menu_bar.h"

#include <gtkmm/checkmenuitem.h>
#include <gtkmm/menu.h>
#include <gtkmm/separatormenuitem.h>

#include "glib_ptr.h"

namespace vantor {

// Only "Ctrl+" followed by exactly one character parses; anything else, the empty string included,
// gives key 0 and no modifiers. For "Ctrl+W" the key is lowered first, so the keyval is that of
// 'w', not 'W'.
Shortcut parse_shortcut(std::string_view shortcut) {
    constexpr std::string_view kCtrl = "Ctrl+";
    if (shortcut.substr(0, kCtrl.size()) != kCtrl || shortcut.size() != kCtrl.size() + 1) return {};
    const char key = shortcut.back();
    return {gdk_unicode_to_keyval(static_cast<guint32>(g_ascii_tolower(key))), Gdk::CONTROL_MASK};
}

std::string accelerator_name(std::string_view shortcut) {
    const auto parsed = parse_shortcut(shortcut);
    // A shortcut that does not parse has no accelerator name.
    if (parsed.key == 0) return {};
    // gtkmm's AccelGroup::name() keeps GTK's text and never frees it.
    const GText name(
        gtk_accelerator_name(parsed.key, static_cast<GdkModifierType>(parsed.modifiers)));
    // The text is copied into the returned string while name still holds it.
    return name.get();
}

namespace {

// Entries whose shortcut does not parse get no accelerator; ACCEL_VISIBLE shows the shortcut
// beside the item's label.
void add_shortcut(Gtk::MenuItem& item, std::string_view shortcut,
                  const Glib::RefPtr<Gtk::AccelGroup>& accels) {
    const auto parsed = parse_shortcut(shortcut);
    if (parsed.key != 0)
        item.add_accelerator("activate", accels, parsed.key, parsed.modifiers, Gtk::ACCEL_VISIBLE);
}

}  // namespace

// The loop keeps the last Menu entry's submenu in menu and appends each later entry to it, so the
// table must begin with a Menu entry.
MenuBar::MenuBar(const Glib::RefPtr<Gtk::AccelGroup>& accels, Handled handled, Command command)
    : handled_(std::move(handled)), command_(std::move(command)) {
    set_name("menu-bar");
    Gtk::Menu* menu = nullptr;
    for (const auto& entry : kMenuTable) {
        Gtk::MenuItem* item = nullptr;
        switch (entry.kind) {
            case MenuKind::Menu: {
                item = Gtk::manage(new Gtk::MenuItem(Glib::ustring(std::string(entry.text)), true));
                menu = Gtk::manage(new Gtk::Menu);
                menu->set_accel_group(accels);
                item->set_submenu(*menu);
                // What is available depends on the focus at the moment the menu opens.
                menu->signal_show().connect(sigc::mem_fun(*this, &MenuBar::update_availability));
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
        // Separators have no action and are not kept; menus are kept by their own name, so
        // item("edit-menu") finds one. For a duplicate action, emplace keeps the first item.
        if (!entry.action.empty()) {
            item->set_name(Glib::ustring(std::string(entry.action)));
            items_.emplace(entry.action, item);
        }
        // A Menu entry was already appended to the bar itself and gets no shortcut and no activate
        // handler.
        if (entry.kind == MenuKind::Menu) continue;
        if (!entry.shortcut.empty()) add_shortcut(*item, entry.shortcut, accels);
        if (entry.kind != MenuKind::Separator) {
            item->signal_activate().connect([this, action = std::string(entry.action)] {
                // showing_state_ keeps the set_active() call in show_checked() from reaching
                // command_.
                if (!showing_state_) command_(action);
            });
        }
        menu->append(*item);
    }
    show_all();
    // Sets the first sensitivity before any menu has opened, so the shortcuts follow it from the
    // start.
    update_availability();
}

Gtk::MenuItem* MenuBar::item(std::string_view action) const {
    const auto found = items_.find(action);
    return found == items_.end() ? nullptr : found->second;
}

void MenuBar::update_availability() {
    for (const auto& entry : kMenuTable) {
        if (entry.kind == MenuKind::Item || entry.kind == MenuKind::Check)
            item(entry.action)->set_sensitive(handled_(entry.action));
    }
}

void MenuBar::show_checked(std::string_view action, bool checked) {
    // An unknown action or one that is not a check item fails the cast, and nothing happens.
    if (auto* check = dynamic_cast<Gtk::CheckMenuItem*>(item(action))) {
        showing_state_ = true;
        check->set_active(checked);
        showing_state_ = false;
    }
}

}  // namespace vantor
