// The menu bar as built, what its items may do as the focus moves, and the
// Preferences dialog driven by real key events: its layout, Tab order, Return
// saving, Escape doing nothing, and what a save writes and shows.
#include <glib/gstdio.h>
#include <gtkmm/button.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubar.h>
#include <gtkmm/separatormenuitem.h>

#include <optional>

#include "gui_fixture.h"
#include "page_helpers.h"
#include "password_record.h"

namespace vantor::test {
namespace {

// "Cu&t" and "Ctrl+X" as the menu shows them.
struct ExpectedItem {
    // The menu's title as shown, with "&" before the access key, as in "&Edit"; "File" has none.
    const char* menu;
    const char* name;  // the widget name; a separator has none
    const char* text;  // "&" before the access key; "-" for a separator
    // An empty string when the item has no accelerator.
    const char* shortcut;
    const char* kind;  // "item", "check" or "separator"
};

// Every item, in the order it appears on screen. Each row is joined into one "menu | name | text |
// shortcut | kind" string and the whole list is compared, so order, separators, and missing or
// extra items all fail the test.
const ExpectedItem kExpectedMenus[] = {
    {"File", "close-window", "Close Window", "Ctrl+W", "item"},
    {"&Edit", "undo", "&Undo", "Ctrl+Z", "item"},
    {"&Edit", "", "-", "", "separator"},
    {"&Edit", "cut", "Cu&t", "Ctrl+X", "item"},
    {"&Edit", "copy", "&Copy", "Ctrl+C", "item"},
    {"&Edit", "paste", "&Paste", "Ctrl+V", "item"},
    {"&Edit", "delete", "&Delete", "", "item"},
    {"&Edit", "", "-", "", "separator"},
    {"&Edit", "preferences", "Preferences...", "Ctrl+,", "item"},
    {"&Edit", "select-all", "Select &All", "Ctrl+A", "item"},
    {"Tools", "block-popups", "Block pop-up windows", "", "check"},
    {"Help", "help", "Help", "", "item"},
    {"Help", "", "-", "", "separator"},
    {"Help", "about", "About Vantor", "", "item"},
};

// The menu names the menu bar holds, in order.
const char* const kExpectedMenuNames[] = {"file-menu", "edit-menu", "tools-menu", "help-menu"};

// The main window's menu bar; nullptr when there is none.
Gtk::MenuBar* main_menu_bar() {
    // Returns nullptr when there is no main window or it has no widget named "menu-bar".
    auto* window = find_window("main-window");
    return window != nullptr ? find_widget<Gtk::MenuBar>(*window, "menu-bar") : nullptr;
}

std::string shown_text(const Gtk::MenuItem& item) {
    // Every "_" becomes "&", so the label "Cu_t" reads "Cu&t" as in the table; a literal
    // underscore in a label would change too.
    std::string text = item.get_label();  // "_" marks the access key
    for (auto& c : text) {
        if (c == '_') c = '&';
    }
    return text;
}

// The shortcut bound to the item, as "Ctrl+X": what its accelerator label shows.
std::string shown_shortcut(Gtk::MenuItem& item) {
    // Lists the accelerator closures attached to the item and looks up each one's key in its group
    // by comparing closure pointers. The text is "Ctrl+" plus the key's character in upper case,
    // or "?+" when Ctrl is not among the modifiers. The result is empty with no accelerator, and
    // the last one wins when there are several. For example, Ctrl with the comma key gives
    // "Ctrl+,", since upper-casing leaves the comma unchanged.
    std::string text;
    GList* closures = gtk_widget_list_accel_closures(GTK_WIDGET(item.gobj()));
    for (GList* l = closures; l != nullptr; l = l->next) {
        auto* closure = static_cast<GClosure*>(l->data);
        GtkAccelGroup* group = gtk_accel_group_from_accel_closure(closure);
        const GtkAccelKey* key = gtk_accel_group_find(
            group,
            [](GtkAccelKey*, GClosure* found, gpointer wanted) -> gboolean {
                return found == wanted;
            },
            closure);
        if (key == nullptr) continue;
        text = (key->accel_mods & GDK_CONTROL_MASK) ? "Ctrl+" : "?+";
        text += static_cast<char>(g_unichar_toupper(gdk_keyval_to_unicode(key->accel_key)));
    }
    // Frees only the list nodes; the closures stay with the widget.
    g_list_free(closures);
    return text;
}

TEST(MenuBar, HoldsTheFourMenusWithTheirItemsInOrder) {
    TempDir dir;
    auto app = App::create(test_platform(dir, "Portal"));
    std::vector<std::string> seen, expected, menu_names;
    run_app(app, [&] {
        auto* bar = main_menu_bar();
        ASSERT_NE(bar, nullptr);
        // A failed ASSERT returns only from this lambda. That leaves seen cut short, so the
        // comparison below fails as well.
        for (auto* top : bar->get_children()) {
            auto* menu_item = dynamic_cast<Gtk::MenuItem*>(top);
            ASSERT_NE(menu_item, nullptr);
            menu_names.push_back(menu_item->get_name());
            ASSERT_NE(menu_item->get_submenu(), nullptr);
            for (auto* child : menu_item->get_submenu()->get_children()) {
                auto* item = dynamic_cast<Gtk::MenuItem*>(child);
                // The order of the casts matters. Separator and check items are both menu items,
                // so the specific kinds are tested before the general one.
                std::string kind = dynamic_cast<Gtk::SeparatorMenuItem*>(item) ? "separator"
                                   : dynamic_cast<Gtk::CheckMenuItem*>(item)   ? "check"
                                                                               : "item";
                // Separators get "-" and an empty name, to match their rows in the table.
                std::string text = kind == "separator" ? "-" : shown_text(*item);
                std::string name = kind == "separator" ? "" : std::string(item->get_name());
                seen.push_back(shown_text(*menu_item) + " | " + name + " | " + text + " | " +
                               shown_shortcut(*item) + " | " + kind);
                if (auto* check = dynamic_cast<Gtk::CheckMenuItem*>(item)) {
                    EXPECT_FALSE(check->get_active()) << "no check mark at start";
                }
            }
        }
    });
    // Built in the same joined format as seen, so one EXPECT_EQ prints both lists whole when they
    // differ.
    for (const auto& e : kExpectedMenus) {
        expected.push_back(std::string(e.menu) + " | " + e.name + " | " + e.text + " | " +
                           e.shortcut + " | " + e.kind);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(menu_names, std::vector<std::string>(std::begin(kExpectedMenuNames),
                                                   std::end(kExpectedMenuNames)));
}

TEST(MenuBar, EditingItemsAreAvailableWhileThePageHasTheFocusAndUndoNever) {
    TempDir dir;
    auto app = App::create(test_platform(dir, "Portal"));
    run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        auto* bar = main_menu_bar();
        ASSERT_NE(bar, nullptr);
        // Looks the item up by widget name under the menu bar. A missing item fails the test and
        // counts as unavailable.
        const auto available = [&](const char* name) {
            auto* item = find_widget<Gtk::MenuItem>(*bar, name);
            EXPECT_NE(item, nullptr) << name;
            return item != nullptr && item->get_sensitive();
        };
        WebKitWebView* page = find_web_view(*window);
        ASSERT_NE(page, nullptr);
        // The page must have settled before it takes the focus; otherwise the sensitivity read
        // below could be stale.
        ASSERT_TRUE(wait_until_settled(*window));

        gtk_widget_grab_focus(GTK_WIDGET(page));
        for (const char* name : {"cut", "copy", "paste", "delete", "select-all"})
            EXPECT_TRUE(available(name)) << name << " with the page focused";
        EXPECT_FALSE(available("undo"));

        // With nothing focused, only the application's own items stay available; the editing items
        // are checked to be off.
        window->unset_focus();
        for (const char* name : {"cut", "copy", "paste", "delete", "select-all"})
            EXPECT_FALSE(available(name)) << name << " with nothing focused";
        EXPECT_FALSE(available("undo"));
        for (const char* name : {"close-window", "preferences", "block-popups"})
            EXPECT_TRUE(available(name)) << name << " is the application's, whatever the focus";
    });
}

TEST(MenuBar, BlockPopupWindowsSwitchesItsCheckMarkAndTheSwitch) {
    TempDir dir;
    auto app = App::create(test_platform(dir, "Portal"));
    run_app(app, [&] {
        auto* bar = main_menu_bar();
        ASSERT_NE(bar, nullptr);
        auto* item = find_widget<Gtk::CheckMenuItem>(*bar, "block-popups");
        ASSERT_NE(item, nullptr);
        // Each activate toggles both the check mark and the application's switch. Two activations
        // bring both back to off.
        item->activate();
        EXPECT_TRUE(item->get_active());
        EXPECT_TRUE(app->popups_blocked());
        item->activate();
        EXPECT_FALSE(item->get_active());
        EXPECT_FALSE(app->popups_blocked());
    });
    // Read after run_app has finished. No "block" anywhere in the file shows the switch is not
    // written.
    EXPECT_EQ(read_prefs(dir).find("block"), std::string::npos) << "the switch is not stored";
}

// Returns wait_until's result, so a dialog still open at its timeout gives false.
bool preferences_closed() {
    return wait_until([] { return find_window("preferences-dialog") == nullptr; });
}

TEST(Preferences, DialogLayoutAndTabOrder) {
    TempDir dir;
    auto app = App::create(test_platform(dir, "Portal"));
    run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(wait_until_settled(*window));
        // A real key event for the accelerator listed as "Ctrl+," in the menu table.
        press("ctrl+comma");
        const auto controls = wait_for_preferences();
        ASSERT_TRUE(controls) << "Ctrl+, opens Preferences";
        auto& dialog = *controls->dialog;
        ASSERT_TRUE(wait_until_settled(dialog));
        EXPECT_EQ(dialog.get_title(), "Preferences");
        EXPECT_FALSE(dialog.get_resizable());
        // The dialog cannot be resized, so its size is fixed at exactly 600 by 151.
        EXPECT_EQ(dialog.get_allocated_width(), 600);
        EXPECT_EQ(dialog.get_allocated_height(), 151);
        // The labels have no widget names, so they are found by their accessible text.
        auto* address_label = find_accessible<Gtk::Label>(dialog, "URL to load");
        auto* password_label = find_accessible<Gtk::Label>(dialog, "Password");
        ASSERT_NE(address_label, nullptr);
        ASSERT_NE(password_label, nullptr);
        struct Place {
            const char* what;
            Gtk::Widget* widget;
            int left, top, width, height;
        };
        for (const auto& p : {Place{"address label", address_label, 40, 65, 80, 20},
                              Place{"address entry", controls->address, 132, 64, 415, 22},
                              Place{"Save", controls->save, 467, 111, 80, 20},
                              Place{"Cancel", controls->cancel, 363, 111, 80, 20},
                              Place{"password label", password_label, 40, 31, 80, 21},
                              Place{"password entry", controls->password, 132, 30, 219, 22}}) {
            const auto a = p.widget->get_allocation();
            // x, y, width and height are compared as one vector, so a failure prints all four
            // numbers together with the widget's name.
            EXPECT_EQ((std::vector<int>{a.get_x(), a.get_y(), a.get_width(), a.get_height()}),
                      (std::vector<int>{p.left, p.top, p.width, p.height}))
                << p.what;
        }
        // With no address stored, the field shows the launch name "Portal".
        EXPECT_EQ(controls->address->get_text(), "Portal");
        EXPECT_EQ(controls->password->get_text(), "");
        EXPECT_FALSE(controls->password->get_visibility()) << "the password is masked";

        std::vector<Gtk::Widget*> order;
        controls->address->grab_focus();
        // Focus is recorded before each of the four Tab presses. Focus goes address, Save, Cancel,
        // password, and after the fourth Tab back to the address.
        for (int i = 0; i < 4; ++i) {
            order.push_back(dialog.get_focus());
            press("Tab");
        }
        EXPECT_EQ(order, (std::vector<Gtk::Widget*>{controls->address, controls->save,
                                                    controls->cancel, controls->password}));
        EXPECT_EQ(dialog.get_focus(), controls->address) << "Tab wraps round";

        press("Escape");
        EXPECT_TRUE(dialog.get_visible()) << "Escape does nothing";

        // An unsaved edit followed by a second Ctrl+, from the main window. The same dialog
        // instance must come forward with the edit still in it, and no second dialog may appear.
        controls->address->set_text("edited, not saved");
        window->present();
        ASSERT_TRUE(wait_until_settled(*window));
        press("ctrl+comma");
        EXPECT_EQ(find_window("preferences-dialog"), &dialog) << "the same dialog comes forward";
        EXPECT_EQ(windows_named("preferences-dialog").size(), 1u);
        EXPECT_EQ(controls->address->get_text(), "edited, not saved") << "with the edits kept";

        controls->cancel->clicked();
        EXPECT_TRUE(preferences_closed());
        // The edit was never saved, so the stored address is still the launch name.
        EXPECT_EQ(app->settings().address, "Portal") << "Cancel changes nothing";
    });
}

TEST(Preferences, ReturnSavesTheAddressWritesTheFileAndShowsThePage) {
    TempDir dir;
    WebServer server;
    server.serve("/New/Page", "<title>new</title><p>new page");
    // An unrelated "Other" entry and a window line already exist. The expected file keeps both and
    // appends Portal's line at the end.
    write_prefs(dir, "# Vantor prefs\nx\tOther;\nwin:10:50:700:500\n");
    auto app = App::create(test_platform(dir, "Portal"));
    const auto address = server.url("/New/Page");
    std::string file_after_save;
    run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(wait_until_settled(*window));
        press("ctrl+comma");
        const auto controls = wait_for_preferences();
        ASSERT_TRUE(controls);
        ASSERT_TRUE(wait_until_settled(*controls->dialog));
        controls->address->set_text(address);
        press("Return");
        EXPECT_TRUE(preferences_closed()) << "Save closes the dialog";
        // Checked right after the dialog closes, so the title must take the new address at once,
        // before the page has loaded.
        EXPECT_EQ(window->get_title(), address);
        EXPECT_TRUE(wait_until([&] { return server.was_requested("/New/Page"); }));
        file_after_save = read_prefs(dir);
    });
    EXPECT_EQ(file_after_save,
              "# Vantor prefs\nx\tOther;\nwin:10:50:700:500\n" + address + "\tPortal;\n");
}

TEST(Preferences, SavingAfterTheMainWindowClosedBringsItBackLoadingThePageOnce) {
    TempDir dir;
    WebServer server;
    server.serve("/first", "<title>first</title>");
    server.serve("/second", "<title>second</title>");
    store_address(dir, server.url("/first"));
    auto app = App::create(test_platform(dir, "Portal"));
    run_app(app, [&] {
        auto* window = wait_for_page({.title = "first"});
        ASSERT_NE(window, nullptr);
        app->activate_action("preferences");
        const auto controls = wait_for_preferences();
        ASSERT_TRUE(controls);
        // The main window closes while Preferences stays open.
        window->close();
        ASSERT_TRUE(wait_until([] { return find_window("main-window") == nullptr; }));
        controls->address->set_text(server.url("/second"));
        controls->save->clicked();
        window = wait_for_page({.title = "second"});
        ASSERT_NE(window, nullptr) << "the address comes back in a new main window";
        // A second load would show as a second request within this second.
        spin(std::chrono::milliseconds(1000));
        EXPECT_EQ(server.requests_of("/second"), 1);
    });
}

TEST(Preferences, SavingUnchangedWritesNothingAndANewPasswordIsStoredHashed) {
    TempDir dir;
    auto app = App::create(test_platform(dir, "Portal"));
    std::string file_after_password;
    run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(wait_until_settled(*window));
        const auto path = prefs_path(dir);
        // The file is removed first, so any write by the unchanged save below would make it
        // reappear.
        ASSERT_EQ(g_remove(path.c_str()), 0);

        press("ctrl+comma");
        auto controls = wait_for_preferences();
        ASSERT_TRUE(controls);
        ASSERT_TRUE(wait_until_settled(*controls->dialog));
        press("Return");
        EXPECT_TRUE(preferences_closed());
        spin(std::chrono::milliseconds(200));
        EXPECT_FALSE(file_exists(path)) << "an unchanged dialog writes nothing";

        window->present();
        ASSERT_TRUE(wait_until_settled(*window));
        press("ctrl+comma");
        controls = wait_for_preferences();
        ASSERT_TRUE(controls);
        ASSERT_TRUE(wait_until_settled(*controls->dialog));
        // Leading and trailing blanks are trimmed before hashing, as the password_matches check
        // against "Geheim" shows.
        controls->password->set_text("  Geheim ");
        press("Return");
        // Written once the password is hashed aside, which under the
        // sanitizers takes many seconds.
        ASSERT_TRUE(wait_until([&] { return file_exists(path); }, std::chrono::seconds(90)));
        file_after_password = read_file(path);
        EXPECT_TRUE(password_matches("Geheim", app->settings().password_record))
            << "stored trimmed";
    });
    EXPECT_EQ(file_after_password.find("Geheim"), std::string::npos) << "never in clear";
    // The password record is stored on a line ending in a tab and "Portal:password".
    EXPECT_NE(file_after_password.find("\tPortal:password\n"), std::string::npos);
}

TEST(Preferences, ABlankOnlyPasswordOrTheLaunchNameAsAddressRemovesTheRecords) {
    TempDir dir;
    // The file holds an address line, a password record line and a window line. After the save
    // only the header and the window line may remain.
    const auto record = make_password_record("Geheim");
    write_prefs(dir, "# Vantor prefs\nhttp://127.0.0.1:9/old\tPortal;\n" + record +
                         "\tPortal:password\nwin:10:50:700:500\n");
    auto app = App::create(test_platform(dir, "Portal"));
    run_app(app, [&] {
        // Past the gate, as a user who knows the password gets there.
        app->activate_action("preferences");
        // With a password record stored, a password prompt comes before Preferences.
        auto* prompt = wait_for_window("password-dialog");
        ASSERT_NE(prompt, nullptr);
        auto* typed = find_widget<Gtk::Entry>(*prompt, "password-entry");
        auto* ok = find_widget<Gtk::Button>(*prompt, "ok-button");
        ASSERT_NE(typed, nullptr);
        ASSERT_NE(ok, nullptr);
        typed->set_text("Geheim");
        ok->clicked();
        const auto controls = wait_for_preferences();
        ASSERT_TRUE(controls) << "the right password opens Preferences";
        EXPECT_EQ(controls->password->get_text(), "Geheim") << "the gate's password, pre-filled";
        // Three blanks trim to nothing, which removes the password record. An address equal to the
        // launch name removes the address line.
        controls->password->set_text("   ");
        controls->address->set_text("Portal");
        // The dialog must be settled so the Return key event reaches it.
        ASSERT_TRUE(wait_until_settled(*controls->dialog));
        press("Return");
        EXPECT_TRUE(preferences_closed());
        EXPECT_TRUE(app->settings().password_record.empty());
    });
    EXPECT_EQ(read_prefs(dir), "# Vantor prefs\nwin:10:50:700:500\n");
}

}  // namespace
}  // namespace vantor::test
