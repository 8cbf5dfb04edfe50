// The menu bar as built, what its items may do as the focus moves, and the
// Preferences dialog driven by real key events: its layout, Tab order, Return
// saving, Escape doing nothing, and what a save writes and shows.
#include <glib/gstdio.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/menu.h>
#include <gtkmm/separatormenuitem.h>

#include "windows/main_window.h"
#include "gui_fixture.h"
#include "password_record.h"
#include "dialogs/preferences_dialog.h"

namespace vantor::test {
namespace {

void write_prefs(const TempDir& dir, const std::string& text) {
    g_mkdir_with_parents((dir.path() + "/config").c_str(), 0700);
    write_file(dir.path() + "/config/vntr_portal.ini", text);
}

std::string prefs(const TempDir& dir) {
    return read_file(dir.path() + "/config/vntr_portal.ini");
}

// "Cu&t" and "Ctrl+X" as the menu shows them.
struct ExpectedItem {
    const char* menu;
    const char* name;
    const char* text;  // "&" before the access key; "-" for a separator
    const char* shortcut;
    const char* kind;  // "item", "check" or "separator"
};

const ExpectedItem kExpectedMenus[] = {
    {"File", "FileClose", "Close Window", "Ctrl+W", "item"},
    {"&Edit", "EditUndo", "&Undo", "Ctrl+Z", "item"},
    {"&Edit", "UntitledMenu1", "-", "", "separator"},
    {"&Edit", "EditCut", "Cu&t", "Ctrl+X", "item"},
    {"&Edit", "EditCopy", "&Copy", "Ctrl+C", "item"},
    {"&Edit", "EditPaste", "&Paste", "Ctrl+V", "item"},
    {"&Edit", "EditClear", "&Delete", "", "item"},
    {"&Edit", "UntitledMenu0", "-", "", "separator"},
    {"&Edit", "menuPrefs", "Preferences...", "Ctrl+,", "item"},
    {"&Edit", "EditSelectAll", "Select &All", "Ctrl+A", "item"},
    {"Tools", "ToolsBlockpopupwindows", "Block pop-up windows", "", "check"},
    {"Help", "HelpHelp", "Help", "", "item"},
    {"Help", "UntitledItem", "-", "", "separator"},
    {"Help", "EditAboutVantor", "About Vantor", "", "item"},
};

std::string shown_text(const Gtk::MenuItem& item) {
    std::string text = item.get_label();  // "_" marks the access key
    for (auto& c : text) {
        if (c == '_') c = '&';
    }
    return text;
}

// The shortcut bound to the item, as "Ctrl+X": what its accelerator label shows.
std::string shown_shortcut(Gtk::MenuItem& item) {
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
    g_list_free(closures);
    return text;
}

TEST(MenuBar, HoldsTheFourMenusWithTheirItemsInOrder) {
    TempDir dir;
    auto app = App::create(test_platform(dir, "Portal"));
    std::vector<std::string> seen, expected;
    run_app(app, [&] {
        auto& bar = app->window1().menu_bar();
        for (auto* top : bar.get_children()) {
            auto* menu_item = dynamic_cast<Gtk::MenuItem*>(top);
            ASSERT_NE(menu_item, nullptr);
            for (auto* child : menu_item->get_submenu()->get_children()) {
                auto* item = dynamic_cast<Gtk::MenuItem*>(child);
                std::string kind = dynamic_cast<Gtk::SeparatorMenuItem*>(item) ? "separator"
                                   : dynamic_cast<Gtk::CheckMenuItem*>(item)   ? "check"
                                                                               : "item";
                std::string text = kind == "separator" ? "-" : shown_text(*item);
                seen.push_back(shown_text(*menu_item) + " | " + std::string(item->get_name()) +
                               " | " + text + " | " + shown_shortcut(*item) + " | " + kind);
                if (auto* check = dynamic_cast<Gtk::CheckMenuItem*>(item)) {
                    EXPECT_FALSE(check->get_active()) << "no check mark at start";
                }
            }
        }
    });
    for (const auto& e : kExpectedMenus) {
        expected.push_back(std::string(e.menu) + " | " + e.name + " | " + e.text + " | " +
                           e.shortcut + " | " + e.kind);
    }
    EXPECT_EQ(seen, expected);
}

TEST(MenuBar, EditingItemsAreAvailableWhileThePageHasTheFocusAndUndoNever) {
    TempDir dir;
    auto app = App::create(test_platform(dir, "Portal"));
    run_app(app, [&] {
        auto& window = app->window1();
        auto& bar = window.menu_bar();
        const auto available = [&](const char* name) { return bar.item(name)->get_sensitive(); };
        ASSERT_TRUE(wait_until_settled(window));

        window.URL().widget().grab_focus();
        for (const char* name : {"EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"})
            EXPECT_TRUE(available(name)) << name << " with the page focused";
        EXPECT_FALSE(available("EditUndo"));

        window.unset_focus();
        for (const char* name : {"EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"})
            EXPECT_FALSE(available(name)) << name << " with nothing focused";
        EXPECT_FALSE(available("EditUndo"));
        for (const char* name : {"FileClose", "menuPrefs", "ToolsBlockpopupwindows"})
            EXPECT_TRUE(available(name)) << name << " is the application's, whatever the focus";
    });
}

TEST(MenuBar, BlockPopupWindowsSwitchesItsCheckMarkAndTheSwitch) {
    TempDir dir;
    auto app = App::create(test_platform(dir, "Portal"));
    run_app(app, [&] {
        auto* item = dynamic_cast<Gtk::CheckMenuItem*>(
            app->window1().menu_bar().item("ToolsBlockpopupwindows"));
        ASSERT_NE(item, nullptr);
        item->activate();
        EXPECT_TRUE(item->get_active());
        EXPECT_TRUE(app->wblock);
        item->activate();
        EXPECT_FALSE(item->get_active());
        EXPECT_FALSE(app->wblock);
    });
    EXPECT_EQ(prefs(dir).find("block"), std::string::npos) << "the switch is not stored";
}

TEST(Preferences, DialogLayoutAndTabOrder) {
    TempDir dir;
    auto app = App::create(test_platform(dir, "Portal"));
    run_app(app, [&] {
        auto& window = app->window1();
        ASSERT_TRUE(wait_until_settled(window));
        press("ctrl+comma");
        ASSERT_NE(app->prefsWin_if_open(), nullptr) << "Ctrl+, opens Preferences";
        auto& dialog = *app->prefsWin_if_open();
        ASSERT_TRUE(wait_until_settled(dialog));
        EXPECT_EQ(dialog.get_title(), "Preferences");
        EXPECT_FALSE(dialog.get_resizable());
        EXPECT_EQ(dialog.get_allocated_width(), 600);
        EXPECT_EQ(dialog.get_allocated_height(), 151);
        struct Place {
            Gtk::Widget* widget;
            int left, top, width, height;
        };
        for (const auto& p :
             {Place{&dialog.StaticText1, 40, 65, 80, 20}, Place{&dialog.EditURL, 132, 64, 415, 22},
              Place{&dialog.btnSavePrefs, 467, 111, 80, 20},
              Place{&dialog.btnCancelPrefs, 363, 111, 80, 20},
              Place{&dialog.StaticText2, 40, 31, 80, 21},
              Place{&dialog.EditPASS, 132, 30, 219, 22}}) {
            const auto a = p.widget->get_allocation();
            EXPECT_EQ((std::vector<int>{a.get_x(), a.get_y(), a.get_width(), a.get_height()}),
                      (std::vector<int>{p.left, p.top, p.width, p.height}))
                << p.widget->get_name();
        }
        EXPECT_EQ(dialog.EditURL.get_text(), "Portal");
        EXPECT_EQ(dialog.EditPASS.get_text(), "");
        EXPECT_FALSE(dialog.EditPASS.get_visibility()) << "the password is masked";

        std::vector<Gtk::Widget*> order;
        dialog.EditURL.grab_focus();
        for (int i = 0; i < 4; ++i) {
            order.push_back(dialog.get_focus());
            press("Tab");
        }
        EXPECT_EQ(order, (std::vector<Gtk::Widget*>{&dialog.EditURL, &dialog.btnSavePrefs,
                                                    &dialog.btnCancelPrefs, &dialog.EditPASS}));
        EXPECT_EQ(dialog.get_focus(), &dialog.EditURL) << "Tab wraps round";

        press("Escape");
        EXPECT_TRUE(dialog.get_visible()) << "Escape does nothing";

        dialog.EditURL.set_text("edited, not saved");
        window.present();
        ASSERT_TRUE(wait_until_settled(window));
        press("ctrl+comma");
        EXPECT_EQ(app->prefsWin_if_open(), &dialog) << "the same dialog comes forward";
        EXPECT_EQ(dialog.EditURL.get_text(), "edited, not saved") << "with the edits kept";

        dialog.btnCancelPrefs.clicked();
        EXPECT_TRUE(wait_until([&] { return app->prefsWin_if_open() == nullptr; }));
        EXPECT_EQ(app->theURL, "Portal") << "Cancel changes nothing";
    });
}

TEST(Preferences, ReturnSavesTheAddressWritesTheFileAndShowsThePage) {
    TempDir dir;
    WebServer server;
    server.serve("/New/Page", "<title>new</title><p>new page");
    write_prefs(dir, "# Vantor prefs\nx\tOther;\nwin:10:50:700:500\n");
    auto app = App::create(test_platform(dir, "Portal"));
    const auto address = server.url("/New/Page");
    std::string file_after_save;
    run_app(app, [&] {
        auto& window = app->window1();
        ASSERT_TRUE(wait_until_settled(window));
        press("ctrl+comma");
        auto* dialog = app->prefsWin_if_open();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(wait_until_settled(*dialog));
        dialog->EditURL.set_text(address);
        press("Return");
        EXPECT_TRUE(wait_until([&] { return app->prefsWin_if_open() == nullptr; }))
            << "Save closes the dialog";
        EXPECT_EQ(window.get_title(), address);
        EXPECT_TRUE(wait_until([&] { return server.was_requested("/New/Page"); }));
        file_after_save = prefs(dir);
    });
    EXPECT_EQ(file_after_save,
              "# Vantor prefs\nx\tOther;\nwin:10:50:700:500\n" + address + "\tPortal;\n");
}

TEST(Preferences, SavingUnchangedWritesNothingAndANewPasswordIsStoredHashed) {
    TempDir dir;
    auto app = App::create(test_platform(dir, "Portal"));
    std::string file_after_password;
    run_app(app, [&] {
        auto& window = app->window1();
        ASSERT_TRUE(wait_until_settled(window));
        const auto path = dir.path() + "/config/vntr_portal.ini";
        ASSERT_EQ(g_remove(path.c_str()), 0);

        press("ctrl+comma");
        ASSERT_NE(app->prefsWin_if_open(), nullptr);
        ASSERT_TRUE(wait_until_settled(*app->prefsWin_if_open()));
        press("Return");
        EXPECT_TRUE(wait_until([&] { return app->prefsWin_if_open() == nullptr; }));
        spin(std::chrono::milliseconds(200));
        EXPECT_FALSE(file_exists(path)) << "an unchanged dialog writes nothing";

        window.present();
        ASSERT_TRUE(wait_until_settled(window));
        press("ctrl+comma");
        ASSERT_NE(app->prefsWin_if_open(), nullptr);
        ASSERT_TRUE(wait_until_settled(*app->prefsWin_if_open()));
        app->prefsWin_if_open()->EditPASS.set_text("  Geheim ");
        press("Return");
        ASSERT_TRUE(wait_until([&] { return file_exists(path); }));
        file_after_password = read_file(path);
        EXPECT_TRUE(password_matches("Geheim", app->thePASS)) << "stored trimmed";
    });
    EXPECT_EQ(file_after_password.find("Geheim"), std::string::npos) << "never in clear";
    EXPECT_NE(file_after_password.find("\tPortal:password\n"), std::string::npos);
}

TEST(Preferences, ABlankOnlyPasswordOrTheLaunchNameAsAddressRemovesTheRecords) {
    TempDir dir;
    const auto record = make_password_record("Geheim");
    write_prefs(dir, "# Vantor prefs\nhttp://127.0.0.1:9/old\tPortal;\n" + record +
                         "\tPortal:password\nwin:10:50:700:500\n");
    auto app = App::create(test_platform(dir, "Portal"));
    run_app(app, [&] {
        // Past the gate, as the password prompt leaves it.
        app->passTyped = "Geheim";
        auto& dialog = app->prefsWin();
        app->passTyped.clear();
        EXPECT_EQ(dialog.EditPASS.get_text(), "Geheim") << "the gate's password, pre-filled";
        dialog.EditPASS.set_text("   ");
        dialog.EditURL.set_text("Portal");
        ASSERT_TRUE(wait_until_settled(dialog));
        press("Return");
        EXPECT_TRUE(wait_until([&] { return app->prefsWin_if_open() == nullptr; }));
        EXPECT_TRUE(app->thePASS.empty());
    });
    EXPECT_EQ(prefs(dir), "# Vantor prefs\nwin:10:50:700:500\n");
}

}  // namespace
}  // namespace vantor::test
