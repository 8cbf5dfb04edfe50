// The commands and windows around the page: the update check at start with
// its question, the About window, the message dialog, Close Window, Help, and
// pop-up windows with and without the switch that blocks them.
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <glibmm/main.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/settings.h>

#include "windows/main_window.h"
#include "windows/popup_window.h"
#include "dialogs/message_box.h"
#include "dialogs/about_window.h"
#include "gui_fixture.h"
#include "dialogs/password_dialog.h"
#include "dialogs/preferences_dialog.h"

namespace vantor::test {
namespace {

using namespace std::chrono_literals;

// A platform whose browser only records what it was asked to open.
struct Recorded {
    std::vector<std::string> opened;
};

Platform recording_platform(const TempDir& dir, Recorded& recorded, const std::string& site) {
    auto platform = test_platform(dir, "Portal");
    platform.update_site = site;
    platform.open_uri = [&recorded](const std::string& uri) { recorded.opened.push_back(uri); };
    return platform;
}

// A server on 127.0.0.1 that accepts connections and never answers.
class SilentServer {
  public:
    SilentServer() : service_(g_socket_service_new()) {
        port_ = g_socket_listener_add_any_inet_port(G_SOCKET_LISTENER(service_), nullptr, nullptr);
        g_signal_connect(service_, "incoming", G_CALLBACK(&SilentServer::incoming), this);
        g_socket_service_start(service_);
    }
    ~SilentServer() {
        g_socket_service_stop(service_);
        for (auto* connection : held_)
            g_object_unref(connection);
        g_object_unref(service_);
    }
    std::string site() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::size_t connections() const { return held_.size(); }

  private:
    static gboolean incoming(GSocketService*, GSocketConnection* connection, GObject*,
                             gpointer self) {
        static_cast<SilentServer*>(self)->held_.push_back(
            G_SOCKET_CONNECTION(g_object_ref(connection)));
        return TRUE;
    }
    GSocketService* service_;
    guint16 port_ = 0;
    std::vector<GSocketConnection*> held_;
};

const std::string kVersionFile = "/downloads/vantor/files/vntr-version.js";

std::string version_file(const std::string& version) {
    return "document.write('v" + version + "');";
}

TEST(UpdateCheck, ANewerVersionAsksAndOkOpensTheDownloadPage) {
    TempDir dir;
    WebServer server;
    server.serve(kVersionFile, version_file("3.6"), "text/javascript");
    Recorded recorded;
    auto app = App::create(recording_platform(dir, recorded, server.url("")));
    std::string question, title;
    bool cancel_shown = false, page_on_screen_first = false, answered = false;
    // The user reads the question and presses OK.
    when_shown([&]() -> Gtk::Window* { return app->Message_if_open(); },
               [&](Gtk::Window&) {
                   auto& message = *app->Message_if_open();
                   page_on_screen_first = app->window1().get_mapped();
                   question = message.StaticText1.get_text();
                   title = message.get_title();
                   cancel_shown =
                       message.PushButton2.get_visible() && message.PushButton2.get_sensitive();
                   message.PushButton1.clicked();
                   answered = true;
               });
    // The question's own loop may hold this code: wait for the answer only,
    // and look at what the browser was asked to open once the program ended.
    run_app(app, [&] { ASSERT_TRUE(wait_until([&] { return answered; })); });
    EXPECT_TRUE(page_on_screen_first);
    EXPECT_EQ(title, "Quillmark");
    EXPECT_EQ(question,
              "A new version (v3.6) is available. Would like to go to the download page?");
    EXPECT_TRUE(cancel_shown);
    EXPECT_EQ(recorded.opened, (std::vector<std::string>{server.url("/downloads/vantor/")}));
    EXPECT_EQ(app->msgOK, 1);
}

TEST(UpdateCheck, AnEqualVersionAsksNothingAndCancelOpensNothing) {
    for (const auto& [version, asks] : {std::pair{"3.5", false}, std::pair{"4.0", true}}) {
        SCOPED_TRACE(version);
        TempDir dir;
        WebServer server;
        server.serve(kVersionFile, version_file(version), "text/javascript");
        Recorded recorded;
        auto app = App::create(recording_platform(dir, recorded, server.url("")));
        bool asked = false;
        when_shown([&]() -> Gtk::Window* { return app->Message_if_open(); },
                   [&](Gtk::Window&) {
                       asked = true;
                       app->Message_if_open()->PushButton2.clicked();
                   });
        run_app(app, [&] {
            ASSERT_TRUE(wait_until([&] { return server.was_requested(kVersionFile); }));
            spin(1500ms);  // time for a question to come, and be answered
        });
        EXPECT_EQ(asked, asks);
        EXPECT_TRUE(recorded.opened.empty());
        EXPECT_EQ(app->msgOK, 0);
    }
}

TEST(UpdateCheck, AServerThatNeverAnswersHoldsNothingUpAndQuittingIsImmediate) {
    TempDir dir;
    SilentServer silent;
    Recorded recorded;
    auto app = App::create(recording_platform(dir, recorded, silent.site()));
    std::chrono::steady_clock::time_point closed;
    run_app(app, [&] {
        auto& window = app->window1();
        ASSERT_TRUE(wait_until([&] { return silent.connections() > 0; }));
        // The window takes input while the check waits.
        ASSERT_TRUE(wait_until_settled(window));
        press("ctrl+comma");
        EXPECT_TRUE(wait_until([&] { return app->prefsWin_if_open() != nullptr; }, 2s));
        app->prefsWin_if_open()->close();
        ASSERT_TRUE(wait_until([&] { return app->prefsWin_if_open() == nullptr; }));
        closed = std::chrono::steady_clock::now();
    });
    const auto took = std::chrono::steady_clock::now() - closed;
    EXPECT_LT(took, 1s) << "quitting does not wait for the check";
    EXPECT_EQ(app->Message_if_open(), nullptr);
}

TEST(MessageDialog, NoticeShowsOkAloneAndTheCloseBoxAnswersNothing) {
    TempDir dir;
    Recorded recorded;
    auto app = App::create(recording_platform(dir, recorded, "http://127.0.0.1:9"));
    bool cancel_hidden = false, picture = false;
    std::int64_t after_close_box = -1, after_ok = -1;
    std::string text_of_second_use = "unset";
    run_app(app, [&] {
        app->msgOK = 7;
        auto& message = app->Message();
        message.StaticText1.set_text("Saved.");
        cancel_hidden = !message.PushButton2.get_visible();
        picture = message.Canvas1.picture() != nullptr;
        when_shown([&]() -> Gtk::Window* { return app->Message_if_open(); },
                   [&](Gtk::Window& shown) { shown.close(); });  // the close box
        message.ShowModal();
        after_close_box = app->msgOK;

        auto& second = app->Message();
        text_of_second_use = second.StaticText1.get_text();
        when_shown([&]() -> Gtk::Window* { return app->Message_if_open(); },
                   [&](Gtk::Window& shown) {
                       ASSERT_TRUE(wait_until_settled(shown));
                       press("Return");
                   });
        second.ShowModal();
        after_ok = app->msgOK;
    });
    EXPECT_TRUE(cancel_hidden);
    EXPECT_TRUE(picture);
    EXPECT_EQ(after_close_box, 7) << "the close box answers nothing";
    EXPECT_EQ(text_of_second_use, "") << "every use starts from a fresh layout";
    EXPECT_EQ(after_ok, 1);
}

TEST(About, OneWindowItsPicturesReadOnceLinkOpensThePageAndABackgroundPressCloses) {
    TempDir dir;
    Recorded recorded;
    auto app = App::create(recording_platform(dir, recorded, "https://vantor.example"));
    run_app(app, [&] {
        auto& window = app->window1();
        ASSERT_TRUE(wait_until_settled(window));
        auto& about = app->Splash();
        app->menu_command("EditAboutVantor");
        EXPECT_EQ(&app->Splash(), &about) << "About twice leaves one window";
        ASSERT_TRUE(wait_until_settled(about));
        EXPECT_EQ(about.get_title(), "Untitled");
        EXPECT_EQ(about.StaticText1.get_text(), std::string("Vantor\nv3.5\n\n") + kCopyrightLine);
        ASSERT_NE(about.ImageWell1.picture(), nullptr);
        EXPECT_EQ(about.link_color().to_string(), "rgb(0,0,255)");

        click(about.StaticText2, 20, 8);
        EXPECT_TRUE(wait_until([&] { return recorded.opened.size() == 1; }));
        EXPECT_EQ(recorded.opened.front(), "https://vantor.example/downloads/vantor/");
        EXPECT_NE(app->Splash_if_open(), nullptr) << "the link leaves the window open";

        click(about, 10, 150);
        EXPECT_TRUE(wait_until([&] { return app->Splash_if_open() == nullptr; }));

        app->menu_command("EditAboutVantor");
        ASSERT_NE(app->Splash_if_open(), nullptr);
        EXPECT_EQ(app->pictures().loads(), 1) << "the picture files are read once";
        app->Splash_if_open()->close();
    });
}

TEST(About, TheLinkIsLightBlueInADarkAppearance) {
    TempDir dir;
    Recorded recorded;
    auto app = App::create(recording_platform(dir, recorded, "https://vantor.example"));
    std::string color;
    run_app(app, [&] {
        Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme() = true;
        color = app->Splash().link_color().to_string();
        app->Splash().close();
    });
    EXPECT_EQ(color, "rgb(0,178,238)");
}

TEST(About, WithoutItsPictureFilesTheWindowOpensEmptyAndTheNextTriesAgain) {
    TempDir dir;
    Recorded recorded;
    auto platform = recording_platform(dir, recorded, "https://vantor.example");
    platform.resource_dir = dir.file("nothing-here");
    auto app = App::create(platform);
    run_app(app, [&] {
        EXPECT_EQ(app->Splash().ImageWell1.picture(), nullptr);
        app->Splash().close();
        ASSERT_TRUE(wait_until([&] { return app->Splash_if_open() == nullptr; }));
        app->Splash();
        EXPECT_EQ(app->pictures().loads(), 2);
        app->Splash().close();
    });
}

TEST(CloseWindow, ClosesTheMainWindowBehindTheAboutWindowAndNeverADialog) {
    TempDir dir;
    Recorded recorded;
    auto app = App::create(recording_platform(dir, recorded, "http://127.0.0.1:9"));
    bool about_stayed = false, still_running = false;
    const int status = run_app(app, [&] {
        ASSERT_TRUE(wait_until_settled(app->window1()));
        auto& about = app->Splash();
        ASSERT_TRUE(wait_until_settled(about));
        press("ctrl+w");  // About in front: Close Window still closes the main window
        ASSERT_TRUE(wait_until([&] { return app->window1_if_open() == nullptr; }));
        about_stayed = app->Splash_if_open() != nullptr;
        app->menu_command("FileClose");  // nothing left to close but a dialog
        spin(200ms);
        still_running = app->Splash_if_open() != nullptr;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(about_stayed);
    EXPECT_TRUE(still_running);
}

TEST(Help, AsksTheBrowserForTheHelpPageBesideTheProgramEvenInAFolderWithBlanks) {
    TempDir dir;
    const auto folder = dir.file("Program Files #1");
    g_mkdir_with_parents(folder.c_str(), 0700);
    write_file(folder + "/vantor.html", read_file(std::string(VANTOR_BUILD_DIR) + "/vantor.html"));
    Recorded recorded;
    auto platform = recording_platform(dir, recorded, "http://127.0.0.1:9");
    platform.resource_dir = folder;
    auto app = App::create(platform);
    run_app(app, [&] { app->menu_command("HelpHelp"); });
    ASSERT_EQ(recorded.opened.size(), 1u);
    gchar* path = g_filename_from_uri(recorded.opened.front().c_str(), nullptr, nullptr);
    ASSERT_NE(path, nullptr) << recorded.opened.front();
    EXPECT_EQ(std::string(path), folder + "/vantor.html");
    EXPECT_TRUE(file_exists(path));
    g_free(path);
}

// Pages that open windows: one by itself as it loads, one on a click.
const char kOpener[] = R"html(<!doctype html><title>opener</title><body style="margin:0">
<button id="b" style="position:absolute;left:0;top:0;width:300px;height:100px"
        onclick="window.open('/clicked', 'w2', 'width=400,height=300')">open</button>
<script>
  setTimeout(() => { window.open('/automatic', 'w1', 'width=400,height=300'); }, 300);
</script>)html";
const char kPopup[] = R"html(<!doctype html><title>popup</title>
<script>fetch('/opener?' + (window.opener ? 'kept' : 'lost'));</script>)html";

std::vector<PopupWindow*> popups(const Glib::RefPtr<App>& app) {
    std::vector<PopupWindow*> found;
    for (auto* window : app->get_windows()) {
        if (auto* popup = dynamic_cast<PopupWindow*>(window)) found.push_back(popup);
    }
    return found;
}

TEST(Popups, WithTheSwitchOffAPageOpensAWindowThatKeepsItsOpener) {
    TempDir dir;
    WebServer server;
    server.serve("/", kOpener);
    server.serve("/automatic", kPopup);
    write_file(dir.file("dummy"), "");
    g_mkdir_with_parents((dir.path() + "/config").c_str(), 0700);
    write_file(dir.path() + "/config/vntr_portal.ini", server.url("/") + "\tPortal;\n");
    Recorded recorded;
    auto app = App::create(recording_platform(dir, recorded, "http://127.0.0.1:9"));
    std::string popup_title;
    const int status = run_app(app, [&] {
        ASSERT_TRUE(wait_until([&] { return popups(app).size() == 1; }));
        ASSERT_TRUE(wait_until([&] { return server.was_requested("/opener?kept"); }));
        auto* popup = popups(app).front();
        ASSERT_TRUE(wait_until([&] { return popup->get_title() == "popup"; }));
        popup_title = popup->get_title();
        // Close Window closes the document window in front: the pop-up.
        ASSERT_TRUE(wait_until_settled(*popup));
        press("ctrl+w");
        ASSERT_TRUE(wait_until([&] { return popups(app).empty(); }));
        EXPECT_NE(app->window1_if_open(), nullptr);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(popup_title, "popup");
}

TEST(Popups, WithTheSwitchOnOnlyAClickOpensAWindow) {
    TempDir dir;
    WebServer server;
    server.serve("/", kOpener);
    server.serve("/automatic", kPopup);
    server.serve("/clicked", kPopup);
    g_mkdir_with_parents((dir.path() + "/config").c_str(), 0700);
    write_file(dir.path() + "/config/vntr_portal.ini", server.url("/") + "\tPortal;\n");
    Recorded recorded;
    auto app = App::create(recording_platform(dir, recorded, "http://127.0.0.1:9"));
    run_app(app, [&] {
        auto& window = app->window1();
        app->menu_command("ToolsBlockpopupwindows");
        ASSERT_TRUE(app->wblock);
        ASSERT_TRUE(wait_until([&] { return server.was_requested("/"); }));
        spin(1200ms);  // the page's own window.open has come and gone
        EXPECT_TRUE(popups(app).empty()) << "a window the page opens by itself is refused";
        EXPECT_FALSE(server.was_requested("/automatic"));

        ASSERT_TRUE(wait_until_settled(window));
        click(window.URL().widget(), 100, 50);
        EXPECT_TRUE(wait_until([&] { return popups(app).size() == 1; }))
            << "a window the user's click opens is let through";
        EXPECT_TRUE(wait_until([&] { return server.was_requested("/clicked"); }));
    });
}

}  // namespace
}  // namespace vantor::test

namespace vantor::test {
namespace {

TEST(Dialogs, EachKeepsItsLaidOutSizeAndTitle) {
    TempDir dir;
    Recorded recorded;
    auto app = App::create(recording_platform(dir, recorded, "http://127.0.0.1:9"));
    run_app(app, [&] {
        app->Message().StaticText1.set_text(
            "A long message that wraps over several lines of the dialog's text area, as a "
            "question of the update check does.");
        struct Case {
            Gtk::Window* window;
            const char* title;
            int width, height;
        };
        const Case cases[] = {
            {&app->prefsWin(), "Preferences", 600, 151},
            {&app->passWin(), "Password", 290, 168},
            {app->Message_if_open(), "Quillmark", 445, 148},
            {&app->Splash(), "Untitled", 264, 328},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.title);
            c.window->show();
            ASSERT_TRUE(wait_until([&] { return c.window->get_mapped(); }));
            EXPECT_EQ(c.window->get_title(), c.title);
            EXPECT_FALSE(c.window->get_resizable());
            EXPECT_EQ(c.window->get_allocated_width(), c.width);
            EXPECT_EQ(c.window->get_allocated_height(), c.height);
        }
        for (const auto& c : cases)
            c.window->close();
    });
}

}  // namespace
}  // namespace vantor::test

namespace vantor::test {
namespace {

TEST(Pictures, AScreenOfScaleTwoGetsTheDoubleSizedImage) {
    g_setenv("GDK_SCALE", "2", true);  // read when the toolkit starts, below
    TempDir dir;
    Recorded recorded;
    auto app = App::create(recording_platform(dir, recorded, "http://127.0.0.1:9"));
    int scale = 0, drawn_width = 0;
    run_app(app, [&] {
        auto& about = app->Splash();
        ASSERT_TRUE(wait_until([&] { return about.get_mapped(); }));
        scale = about.ImageWell1.get_scale_factor();
        drawn_width = about.ImageWell1.picture()->for_scale(scale)->get_width();
        about.close();
    });
    EXPECT_EQ(scale, 2);
    EXPECT_EQ(drawn_width, 304) << "vntr152@2x.png";
}

}  // namespace
}  // namespace vantor::test

namespace vantor::test {
namespace {

TEST(UpdateCheck, AHostileVersionFileLeavesTheProgramSilentAndUsable) {
    std::string junk;
    for (int i = 0; i < 4096; ++i)
        junk += static_cast<char>((i * 167 + 13) % 256);
    junk += "ite('v\xff\x00\xfe";
    // A newer version named only past the cap: reading more than the cap would ask.
    std::string huge(100 * 1024 * 1024, 'x');
    huge += "document.write('v9.9');";
    for (const auto& [name, body] : {std::pair{"binary junk", junk}, std::pair{"100 MB", huge}}) {
        SCOPED_TRACE(name);
        TempDir dir;
        WebServer server;
        server.serve(kVersionFile, body, "application/octet-stream");
        Recorded recorded;
        auto app = App::create(recording_platform(dir, recorded, server.url("")));
        bool asked = false, usable = false;
        when_shown([&]() -> Gtk::Window* { return app->Message_if_open(); },
                   [&](Gtk::Window& shown) {
                       asked = true;
                       shown.close();
                   });
        run_app(app, [&] {
            ASSERT_TRUE(wait_until([&] { return server.was_requested(kVersionFile); }));
            spin(1500ms);
            ASSERT_TRUE(wait_until_settled(app->window1()));
            press("ctrl+comma");
            usable = wait_until([&] { return app->prefsWin_if_open() != nullptr; }, 3s);
        });
        EXPECT_FALSE(asked);
        EXPECT_TRUE(usable);
        EXPECT_TRUE(recorded.opened.empty());
    }
}

}  // namespace
}  // namespace vantor::test
