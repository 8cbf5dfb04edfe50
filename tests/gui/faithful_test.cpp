// Guards what a user and a stored file meet whatever the locale and the
// window: the page area has exactly the stored size (the menu bar sits above
// it, and full screen is not a size to keep), a password that differs from the old one only in a
// form the locale's collation calls equal still counts as changed, and an address saved with blanks
// around it loads at once.
#include <gtkmm/button.h>
#include <gtkmm/entry.h>

#include "gui_fixture.h"
#include "password_record.h"

namespace vantor::test {
namespace {

// A page that tells the server its inner size at load and at every resize.
constexpr const char* kSizeReporter = R"html(<!doctype html><body style="margin:0">
<script>
function report() { fetch('/size?w=' + innerWidth + '&h=' + innerHeight); }
addEventListener('resize', report);
report();
</script>)html";

TEST(PageArea, IsTheStoredSizeAtStartAndAfterEveryResize) {
    TempDir dir;
    WebServer server;
    server.serve("/", kSizeReporter);
    write_prefs(dir, "# Vantor prefs\n" + server.url("/") + "\tPortal;\nwin:100:120:700:500\n");
    auto app = App::create(test_platform(dir, "Portal"));
    run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(wait_until([&] { return server.was_requested("/size?w=700&h=500"); }))
            << "the page's own inner size is the stored size";
        ASSERT_TRUE(wait_until_settled(*window));

        // The user makes the window larger; the page grows by as much.
        int width = 0, height = 0;
        window->get_size(width, height);
        window->resize(width + 110, height + 90);
        EXPECT_TRUE(wait_until([&] { return server.was_requested("/size?w=810&h=590"); }));
        EXPECT_TRUE(wait_until([&] { return app->settings().window.height == 590; }));
    });
    EXPECT_NE(read_prefs(dir).find("\nwin:100:120:810:590\n"), std::string::npos)
        << read_prefs(dir);
}

TEST(PageArea, OfAFirstStartIsTheFirstStartSize) {
    TempDir dir;
    WebServer server;
    server.serve("/", kSizeReporter);
    write_prefs(dir, "# Vantor prefs\n" + server.url("/") + "\tPortal;\n");
    auto app = App::create(test_platform(dir, "Portal"));
    run_app(app, [&] {
        EXPECT_TRUE(wait_until([&] { return server.was_requested("/size?w=640&h=480"); }))
            << testing::PrintToString(server.requests());
    });
    EXPECT_NE(read_prefs(dir).find("\nwin:0:45:640:480\n"), std::string::npos) << read_prefs(dir);
}

TEST(PageArea, FullScreenIsNotASizeToKeep) {
    TempDir dir;
    write_prefs(dir, "# Vantor prefs\nwin:100:120:700:500\n");
    auto app = App::create(test_platform(dir, "Portal"));
    run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(wait_until_settled(*window));
        const auto full_screen = [&] {
            return (window->get_window()->get_state() & Gdk::WINDOW_STATE_FULLSCREEN) != 0;
        };
        press("F11");
        ASSERT_TRUE(wait_until(full_screen));
        spin(std::chrono::milliseconds(300));
        EXPECT_EQ(app->settings().window, (WindowGeometry{100, 120, 700, 500}));
        // Quit while full screen: the window's own size is what is kept.
    });
    EXPECT_NE(read_prefs(dir).find("\nwin:100:120:700:500\n"), std::string::npos)
        << read_prefs(dir);
}

// Opens Preferences past the password prompt with the password typed there.
Gtk::Window* open_preferences_with(const Glib::RefPtr<App>& app, const std::string& password) {
    app->activate_action("preferences");
    auto* prompt = wait_for_window("password-dialog");
    if (prompt == nullptr) return nullptr;
    auto* typed = find_widget<Gtk::Entry>(*prompt, "password-entry");
    auto* ok = find_widget<Gtk::Button>(*prompt, "ok-button");
    if (typed == nullptr || ok == nullptr) return nullptr;
    typed->set_text(password);
    ok->clicked();
    // Once the password is checked aside: many seconds under the sanitizers.
    return wait_for_window("preferences-dialog", std::chrono::seconds(90));
}

TEST(Preferences, APasswordThatDiffersOnlyByCompatibilityFormsIsANewPassword) {
    // Each pair is equal to the locale's collation (compatibility forms), not
    // in its bytes: a ligature, and a full-width letter.
    const std::pair<std::string, std::string> pairs[] = {
        {"file",
         "\xef\xac\x81"
         "le"},  // "ﬁle"
        {"Key",
         "\xef\xbc\xab"
         "ey"},  // full-width K
    };
    for (const auto& [old_password, new_password] : pairs) {
        SCOPED_TRACE(new_password);
        TempDir dir;
        write_prefs(dir, "# Vantor prefs\n" + make_password_record(old_password) +
                             "\tPortal:password\nwin:10:50:700:500\n");
        auto app = App::create(test_platform(dir, "Portal"));
        run_app(app, [&] {
            auto* dialog = open_preferences_with(app, old_password);
            ASSERT_NE(dialog, nullptr);
            auto* password = find_widget<Gtk::Entry>(*dialog, "password-entry");
            auto* save = find_widget<Gtk::Button>(*dialog, "save-button");
            ASSERT_NE(password, nullptr);
            ASSERT_NE(save, nullptr);
            ASSERT_EQ(password->get_text().raw(), old_password);
            password->set_text(new_password);
            const auto old_record = app->settings().password_record;
            save->clicked();
            // The new record comes once the hashing aside is done, which
            // under the sanitizers takes many seconds.
            ASSERT_TRUE(wait_until([&] { return app->settings().password_record != old_record; },
                                   std::chrono::seconds(90)))
                << "the new password replaces the old one";
            EXPECT_TRUE(password_matches(new_password, app->settings().password_record));
        });
        EXPECT_EQ(read_prefs(dir).find(old_password), std::string::npos);
        EXPECT_NE(read_prefs(dir).find(app->settings().password_record + "\tPortal:password\n"),
                  std::string::npos);
    }
}

TEST(Preferences, AnAddressWithBlanksAroundItLoadsAtOnce) {
    TempDir dir;
    WebServer server;
    server.serve("/blanks", "<!doctype html><title>around</title>");
    auto app = App::create(test_platform(dir, "Portal"));
    const std::string typed = "  " + server.url("/blanks") + " ";
    run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        app->activate_action("preferences");
        const auto controls = wait_for_preferences();
        ASSERT_TRUE(controls);
        controls->address->set_text(typed);
        controls->save->clicked();
        EXPECT_TRUE(wait_until([&] { return server.was_requested("/blanks"); }))
            << "the page loads now, not at the next start";
        EXPECT_TRUE(wait_until([&] { return page_title(*window) == "around"; }));
        EXPECT_EQ(app->settings().address, typed) << "kept as typed";
    });
}

}  // namespace
}  // namespace vantor::test
