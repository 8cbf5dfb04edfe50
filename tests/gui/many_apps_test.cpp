// Several web apps in one process, as later starts hand them over: each keeps
// its own preferences file, written when its own last window closes while the
// others run on, its own window class and its own commands; the page of one
// crashing or hanging leaves the others as they were.
#include <signal.h>

#include <algorithm>
#include <set>

#include "gui_fixture.h"
#include "page_script.h"

namespace vantor::test {
namespace {

using namespace std::chrono_literals;

// Reads the preferences file of the web app with this name. The name must already be lower case,
// as store_address_of lower-cases it before building the path; so "beta" reads
// config/vntr_beta.ini.
std::string prefs_of(const TempDir& dir, const std::string& lower_name) {
    return read_file(dir.path() + "/config/vntr_" + lower_name + ".ini");
}

// Writes a preferences file holding only the header and one "address<TAB>Name;" line, creating the
// config directory first (mode 0700). The file name uses the lower-cased name, so "Beta" lands in
// vntr_beta.ini, the file prefs_of(dir, "beta") reads.
void store_address_of(const TempDir& dir, const std::string& name, const std::string& address) {
    g_mkdir_with_parents((dir.path() + "/config").c_str(), 0700);
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    write_file(dir.path() + "/config/vntr_" + lower + ".ini",
               "# Vantor prefs\n" + address + "\t" + name + ";\n");
}

// Reads the WM_CLASS property as raw bytes (at most 4096), or returns "(none)" when it cannot be
// read. The property holds two strings, each ending in a NUL byte. Turning every NUL into '|'
// gives "Beta|Beta|" for a window whose two strings are both "Beta".
std::string class_of(Gtk::Window& window) {
    GdkAtom type = nullptr;
    gint format = 0, length = 0;
    guchar* data = nullptr;
    if (!gdk_property_get(window.get_window()->gobj(), gdk_atom_intern_static_string("WM_CLASS"),
                          gdk_atom_intern_static_string("STRING"), 0, 4096, false, &type, &format,
                          &length, &data))
        return "(none)";
    // The length is passed explicitly because the data holds NUL bytes, and a plain C-string copy
    // would stop at the first one.
    std::string text(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    g_free(data);
    std::replace(text.begin(), text.end(), '\0', '|');
    return text;
}

// The main window of the web app whose page has this title.
Gtk::Window* main_window_showing(const std::string& title) {
    // Hidden main windows are skipped, and the first visible match wins. The nullptr result is
    // what the wait_until polls below wait to see change.
    for (auto* window : windows_named("main-window")) {
        if (window->get_visible() && page_title(*window) == title) return window;
    }
    return nullptr;
}

TEST(ManyWebApps, EachKeepsItsFileClassAndCommandsAndClosesAlone) {
    TempDir dir;
    WebServer server;
    // Each page's title equals its lower-case name, which is how main_window_showing("beta") finds
    // Beta's window.
    for (const std::string name : {"alpha", "beta", "gamma"})
        server.serve("/" + name, "<title>" + name + "</title><p>" + name);
    for (const std::string name : {"Alpha", "Beta", "Gamma"}) {
        std::string lower = name;
        // Only the first letter is lowered: "Beta" gives the path "/beta" while the file keeps the
        // name "Beta".
        lower[0] = static_cast<char>(::tolower(lower[0]));
        store_address_of(dir, name, server.url("/" + lower));
    }
    // The process starts as Alpha. Beta and Gamma arrive later through app->open with their launch
    // paths.
    auto app = App::create(test_platform(dir, "Alpha"));
    std::vector<std::string> classes;
    std::string beta_file_at_close, alpha_file_then, beta_prefs_class;
    bool others_after_close = false;
    // Results are captured into outer variables and checked after run_app returns. The last two
    // checks need Alpha's and Gamma's windows to have closed by then.
    run_app(app, [&] {
        ASSERT_TRUE(wait_until([] { return main_window_showing("alpha") != nullptr; }));
        auto& beta = app->open(dir.path() + "/bin/Beta");
        app->open(dir.path() + "/bin/Gamma");
        ASSERT_TRUE(wait_until([] {
            return main_window_showing("beta") != nullptr &&
                   main_window_showing("gamma") != nullptr;
        }));
        EXPECT_EQ(app->web_apps().size(), 3u);
        for (const std::string title : {"alpha", "beta", "gamma"})
            classes.push_back(class_of(*main_window_showing(title)));

        // The commands go to the web app whose window is in front.
        auto* beta_window = main_window_showing("beta");
        beta_window->present();
        // Menu commands go to the web app whose window is active. Waiting until Beta's window is
        // active keeps the preferences action from reaching another web app.
        ASSERT_TRUE(wait_until([&] { return beta_window->is_active(); }));
        app->activate_action("preferences");
        const auto controls = wait_for_preferences();
        ASSERT_TRUE(controls);
        EXPECT_EQ(controls->address->get_text(), server.url("/beta"));
        EXPECT_EQ(controls->dialog->get_transient_for(), beta_window);
        beta_prefs_class = class_of(*controls->dialog);
        controls->cancel->clicked();
        ASSERT_TRUE(wait_until([] { return find_window("preferences-dialog") == nullptr; }));

        // Beta's last window closes: its file is written now, and only its.
        beta_window->resize(700, 500);
        // The file is written from these settings when the window closes. Closing before the new
        // width is recorded could store the old size.
        ASSERT_TRUE(wait_until([&] { return beta.settings().window.width == 700; }));
        beta_window->close();
        // The "win:" line appears only when a web app's last window closes, so it marks the moment
        // Beta's file was written.
        ASSERT_TRUE(
            wait_until([&] { return prefs_of(dir, "beta").find("win:") != std::string::npos; }));
        beta_file_at_close = prefs_of(dir, "beta");
        // Read at the same moment as Beta's file. It must still lack "win:", because Alpha's
        // window is open.
        alpha_file_then = prefs_of(dir, "alpha");
        // Gives a wrongful close of Alpha or Gamma time to show before the check below.
        spin(200ms);
        others_after_close = main_window_showing("alpha") != nullptr &&
                             main_window_showing("gamma") != nullptr && app->web_apps().size() == 2;
    });
    EXPECT_EQ(classes, (std::vector<std::string>{"Alpha|Alpha|", "Beta|Beta|", "Gamma|Gamma|"}));
    EXPECT_EQ(beta_prefs_class, "Beta|Beta|") << "a dialog shows as its web app";
    // The width sits between colons in the window line, as in "win:10:50:700:500".
    EXPECT_NE(beta_file_at_close.find(":700:"), std::string::npos) << beta_file_at_close;
    EXPECT_EQ(alpha_file_then.find("win:"), std::string::npos) << "Alpha still runs";
    EXPECT_TRUE(others_after_close);
    EXPECT_NE(prefs_of(dir, "alpha").find("win:"), std::string::npos) << "written at its close";
    EXPECT_NE(prefs_of(dir, "gamma").find("win:"), std::string::npos);
}

TEST(ManyWebApps, OnePagesCrashOrHangLeavesTheOthersAsTheyWere) {
    TempDir dir;
    WebServer server;
    server.serve("/alpha", "<title>alpha</title><p>alpha");
    server.serve("/beta", "<title>beta</title><p>beta");
    store_address_of(dir, "Alpha", server.url("/alpha"));
    store_address_of(dir, "Beta", server.url("/beta"));
    auto app = App::create(test_platform(dir, "Alpha"));
    run_app(app, [&] {
        ASSERT_TRUE(wait_until([] { return main_window_showing("alpha") != nullptr; }));
        // The process name as the process table holds it: 15 characters at most, so the last
        // letter of the full name is cut off.
        const auto alpha_pages = processes_below("WebKitWebProces");
        app->open(dir.path() + "/bin/Beta");
        ASSERT_TRUE(wait_until([] { return main_window_showing("beta") != nullptr; }));
        std::vector<pid_t> beta_pages;
        // Every page process missing from the list taken with Alpha alone is counted as Beta's.
        for (pid_t pid : processes_below("WebKitWebProces")) {
            if (std::find(alpha_pages.begin(), alpha_pages.end(), pid) == alpha_pages.end())
                beta_pages.push_back(pid);
        }
        ASSERT_FALSE(beta_pages.empty()) << "Beta's page has a process of its own";
        auto* alpha = main_window_showing("alpha");

        // Beta's page hangs: Alpha's answers all the same.
        for (pid_t pid : beta_pages)
            kill(pid, SIGSTOP);
        // Beta's processes are stopped here. An answer from Alpha's page shows that Alpha does not
        // wait on them.
        EXPECT_EQ(run_script(find_web_view(*alpha), "return document.title;"), "alpha");
        for (pid_t pid : beta_pages)
            kill(pid, SIGCONT);

        // Beta's page crashes: it comes back by itself; Alpha's is untouched.
        for (pid_t pid : beta_pages)
            kill(pid, SIGKILL);
        // A second request for /beta shows a fresh load after the kill. The /alpha count staying
        // at 1 shows Alpha never reloaded.
        ASSERT_TRUE(wait_until([&] { return server.requests_of("/beta") == 2; }))
            << "Beta reloads in a new web process";
        EXPECT_TRUE(wait_until([] { return main_window_showing("beta") != nullptr; }));
        EXPECT_EQ(server.requests_of("/alpha"), 1);
        EXPECT_EQ(page_title(*alpha), "alpha");
        EXPECT_EQ(run_script(find_web_view(*alpha), "return document.title;"), "alpha");
    });
}

}  // namespace
}  // namespace vantor::test
