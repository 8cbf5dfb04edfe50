// The program opening its page in the real window: the launch name titles it,
// the stored address loads, the stored geometry is in place before the window
// is first shown, resizes reach the file at quit, and a preferences folder
// that cannot be written is reported while the program goes on.
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/messagedialog.h>

#include "gui_fixture.h"

namespace vantor::test {
namespace {

// The size of the page area: the web view below the menu bar.
void page_size(Gtk::Window& window, int& width, int& height) {
    // Without a web view the size is 0 by 0, which fails every size check that follows.
    GtkWidget* view = GTK_WIDGET(find_web_view(window));
    width = view != nullptr ? gtk_widget_get_allocated_width(view) : 0;
    height = view != nullptr ? gtk_widget_get_allocated_height(view) : 0;
}

TEST(MainWindow, FirstStartCreatesFileTitlesWithLaunchNameAndShowsWelcome) {
    TempDir dir;
    auto app = App::create(test_platform(dir, "Portal"));
    std::string title, shown_html_uri;
    // Start values a finished run does not give, so a callback that stops at an ASSERT leaves
    // values that fail the checks after run_app.
    int x = -1, y = -1, width = 0, height = 0;
    std::string file_at_start;
    // An ASSERT inside the callback returns only from the callback; the EXPECTs below read what it
    // captured before the app quit.
    const int status = run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(wait_until_settled(*window));
        title = window->get_title();
        // Read while running: the geometry line is absent here and appears in the file only after
        // quit.
        file_at_start = read_prefs(dir);
        ASSERT_TRUE(wait_until([&] { return !page_uri(*window).empty(); }));
        shown_html_uri = page_uri(*window);
        window->get_position(x, y);
        page_size(*window, width, height);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(title, "Portal");
    EXPECT_EQ(shown_html_uri, "about:blank") << "a plain name shows the built-in page";
    EXPECT_EQ(file_at_start, "# Vantor prefs\n");
    // The default place and page-area size, stored at quit as "win:x:y:width:height".
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 45);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(read_prefs(dir), "# Vantor prefs\nwin:0:45:640:480\n");
}

TEST(MainWindow, HostNameLaunchNameLoadsItOverHttps) {
    TempDir dir;
    auto app = App::create(test_platform(dir, "intranet.example.invalid"));
    std::string uri, title;
    run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(wait_until([&] { return !page_uri(*window).empty(); }));
        uri = page_uri(*window);
        title = window->get_title();
    });
    EXPECT_EQ(uri, "https://intranet.example.invalid/");
    EXPECT_EQ(title, "intranet.example.invalid");
}

TEST(MainWindow, StoredAddressIsLoadedAndTitlesTheWindow) {
    TempDir dir;
    WebServer server;
    server.serve("/Start/Page", "<!doctype html><title>served</title><h1>Served page</h1>");
    const auto address = server.url("/Start/Page");
    write_prefs(dir, "# Vantor prefs\n" + address + "\tPortal;\n");
    auto app = App::create(test_platform(dir, "Portal"));
    std::string title;
    run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        // Waiting on the server's log first tells "never asked for" apart from "asked but the
        // title was not shown".
        ASSERT_TRUE(wait_until([&] { return server.was_requested("/Start/Page"); }));
        ASSERT_TRUE(wait_until([&] { return page_title(*window) == "served"; }));
        title = window->get_title();
    });
    EXPECT_EQ(title, address) << "the path keeps its capitals";
}

TEST(MainWindow, StoredGeometryIsInPlaceBeforeFirstShownAndResizeIsStored) {
    TempDir dir;
    // Width and height here are those of the page area below the menu bar, not of the whole
    // window, as the page_size checks show.
    write_prefs(dir, "# Vantor prefs\nwin:300:200:700:500\n");
    auto app = App::create(test_platform(dir, "Portal"));
    int map_width = 0, map_height = 0, map_x = -1, map_y = -1;
    WindowGeometry geometry_after_open;
    run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(wait_until_settled(*window));
        // The size asked for before the window was shown is the size it was
        // shown at: that of the page below the menu bar.
        page_size(*window, map_width, map_height);
        window->get_position(map_x, map_y);
        geometry_after_open = app->settings().window;

        int window_width = 0, window_height = 0;
        window->get_size(window_width, window_height);
        // resize takes the whole window's size, so the menu bar's height (window_height -
        // map_height) is added: a 500-high page in a 530-high window asks for 640, leaving 610 for
        // the page.
        window->resize(820, 610 + window_height - map_height);
        // The resize reaches the settings in memory while running; the file only gets it at quit.
        ASSERT_TRUE(wait_until([&] { return app->settings().window.width == 820; }));
    });
    EXPECT_EQ(map_width, 700);
    EXPECT_EQ(map_height, 500);
    EXPECT_EQ(map_x, 300);
    EXPECT_EQ(map_y, 200);
    EXPECT_EQ(geometry_after_open, (WindowGeometry{300, 200, 700, 500}))
        << "applying the stored geometry is not a resize";
    EXPECT_EQ(read_prefs(dir), "# Vantor prefs\nwin:300:200:820:610\n");
}

TEST(MainWindow, StoredPlaceOffEveryScreenComesBackOntoThePrimaryMonitor) {
    TempDir dir;
    write_prefs(dir, "# Vantor prefs\nwin:5000:3000:700:500\n");
    auto app = App::create(test_platform(dir, "Portal"));
    int x = -1, y = -1, width = 0, height = 0;
    run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(wait_until_settled(*window));
        window->get_position(x, y);
        page_size(*window, width, height);
    });
    // The bounds take the test display to be 1920 by 1080: the window must start at least 100
    // pixels inside it, while its size stays as stored.
    EXPECT_LT(x, 1920 - 100);
    EXPECT_LT(y, 1080 - 100);
    EXPECT_EQ(width, 700);
    EXPECT_EQ(height, 500);
}

TEST(MainWindow, UnwritablePreferencesFolderIsReportedAndTheProgramGoesOn) {
    TempDir dir;
    auto platform = test_platform(dir, "Portal");
    // A plain file where the folder's parent should be makes creating the preferences folder fail.
    write_file(dir.file("not-a-folder"), "a file where the folder should be\n");
    platform.places.preferences_dir = dir.file("not-a-folder") + "/config";
    auto app = App::create(platform);
    const std::string changed = "http://127.0.0.1:9/changed";
    std::vector<std::string> messages;
    bool main_window_shown = false;
    // Answers every message box as a user would, noting its text.
    auto answer = Glib::signal_timeout().connect(
        [&] {
            for (auto* window : shown_windows()) {
                // Only message boxes are answered; the main window and the preferences dialog are
                // left alone.
                if (auto* dialog = dynamic_cast<Gtk::MessageDialog*>(window)) {
                    messages.push_back(dialog->property_text().get_value());
                    dialog->response(Gtk::RESPONSE_OK);
                }
            }
            // Returning true keeps the timer firing every 50 ms.
            return true;
        },
        50);
    const int status = run_app(app, [&] {
        ASSERT_TRUE(wait_until([&] { return messages.size() == 1; }));
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        main_window_shown = window->get_mapped();

        // A saved change writes the file, which fails again.
        app->activate_action("preferences");
        const auto controls = wait_for_preferences();
        ASSERT_TRUE(controls);
        controls->address->set_text(changed);
        // Saving writes the file, which fails as at start and shows the second message.
        controls->save->clicked();
        ASSERT_TRUE(wait_until([&] { return messages.size() == 2; }));
        EXPECT_TRUE(wait_until([&] { return find_window("preferences-dialog") == nullptr; }))
            << "the message does not hold the dialog on screen";
        EXPECT_EQ(app->settings().address, changed) << "settings stay in memory";
        EXPECT_EQ(window->get_title(), changed) << "and the window shows them";
    });
    // Disconnected only after run_app, so the message at quit is still answered and the callback
    // never runs once the test's locals are gone.
    answer.disconnect();
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(main_window_shown);
    ASSERT_EQ(messages.size(), 3u) << "start, the write, and the write at quit";
    for (const auto& text : messages)
        EXPECT_EQ(text, "Preferencesfile could not be written.");
}

}  // namespace
}  // namespace vantor::test
