// The commands and windows around the page: the update check at start with
// its question, the About window, the message dialog, Close Window, Help, and
// pop-up windows with and without the switch that blocks them.
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>

#include <cstdio>

#include "dialogs/about_window.h"
#include "dialogs/message_box.h"
#include "dialogs/pictures.h"
#include "gui_fixture.h"
#include "password_record.h"
#include "raw_server.h"

namespace vantor::test {
namespace {

using namespace std::chrono_literals;

// A platform whose browser only records what it was asked to open.
struct Recorded {
    std::vector<std::string> opened;
};

// Builds the platform from platform_opening_into, so every browser request lands in
// recorded.opened, then points update_site at the given site so the start-up check fetches its
// version file from there.
Platform recording_platform(const TempDir& dir, Recorded& recorded, const std::string& site) {
    auto platform = platform_opening_into(dir, recorded.opened);
    platform.update_site = site;
    return platform;
}

// The path under the update site that the version check requests; tests serve it and wait for the
// request by this exact path.
const std::string kVersionFile = "/downloads/vantor/files/vntr-version.js";

// Wraps a version in the one-line script the check reads, e.g. "3.6" gives document.write('v3.6');
// the hostile test below imitates a cut-off tail of this form.
std::string version_file(const std::string& version) {
    return "document.write('v" + version + "');";
}

// Returns wait_until's result, so a message box that never closes shows as a failed expectation
// rather than a hang.
bool message_box_closed() {
    return wait_until([] { return find_window("message-box") == nullptr; });
}

// The colour a label's text is drawn in, as "rgb(0,0,255)": the foreground
// its markup sets at the text's start; empty when it sets none.
std::string text_color(Gtk::Label& label) {
    // The layout's attribute list holds what the label's markup set; with no markup there is no
    // list and the colour is reported as empty.
    PangoAttrList* attributes = pango_layout_get_attributes(label.get_layout()->gobj());
    if (attributes == nullptr) return "";
    // A fresh iterator starts at the first range, which is why only the colour at the text's start
    // is read.
    PangoAttrIterator* at = pango_attr_list_get_iterator(attributes);
    std::string shown;
    if (auto* color =
            reinterpret_cast<PangoAttrColor*>(pango_attr_iterator_get(at, PANGO_ATTR_FOREGROUND))) {
        char text[32];
        // Pango channels are 16-bit, 0 to 65535; dividing by 257 maps them onto 0 to 255, e.g.
        // 65535/257 = 255 and 45746/257 = 178.
        std::snprintf(text, sizeof text, "rgb(%u,%u,%u)", color->color.red / 257u,
                      color->color.green / 257u, color->color.blue / 257u);
        shown = text;
    }
    // Only the iterator is freed; the attribute list stays owned by the layout.
    pango_attr_iterator_destroy(at);
    return shown;
}

TEST(UpdateCheck, ANewerVersionAsksAndOkOpensTheDownloadPage) {
    TempDir dir;
    WebServer server;
    // 3.6 is newer than the program's own v3.5 shown in the About text, so a question is due.
    server.serve(kVersionFile, version_file("3.6"), "text/javascript");
    Recorded recorded;
    auto app = App::create(recording_platform(dir, recorded, server.url("")));
    std::string question, title;
    bool cancel_shown = false, page_on_screen_first = false;
    run_app(app, [&] {
        // The user reads the question and presses OK.
        auto* message = wait_for_window("message-box");
        ASSERT_NE(message, nullptr);
        auto* main = find_window("main-window");
        // Taken at the moment the question appears: the main window must already be mapped, so the
        // question comes after the page is on screen.
        page_on_screen_first = main != nullptr && main->get_mapped();
        auto* text = find_widget<Gtk::Label>(*message, "message-text");
        auto* ok = find_widget<Gtk::Button>(*message, "ok-button");
        auto* cancel = find_widget<Gtk::Button>(*message, "cancel-button");
        ASSERT_NE(text, nullptr);
        ASSERT_NE(ok, nullptr);
        ASSERT_NE(cancel, nullptr);
        question = text->get_text();
        title = message->get_title();
        // Cancel counts as offered only if it is both visible and clickable.
        cancel_shown = cancel->get_visible() && cancel->get_sensitive();
        ok->clicked();
        EXPECT_TRUE(message_box_closed());
    });
    EXPECT_TRUE(page_on_screen_first);
    EXPECT_EQ(title, "Quillmark");
    EXPECT_EQ(question,
              "A new version (v3.6) is available. Would like to go to the download page?");
    EXPECT_TRUE(cancel_shown);
    // The download page is the update site plus /downloads/vantor/; comparing the whole vector
    // also catches a second open.
    EXPECT_EQ(recorded.opened, (std::vector<std::string>{server.url("/downloads/vantor/")}))
        << "OK opens the download page, once";
}

TEST(UpdateCheck, AnEqualVersionAsksNothingAndCancelOpensNothing) {
    // 3.5 equals the running version and must ask nothing; 4.0 is newer and asks, so the Cancel
    // path is tried too.
    for (const auto& [version, asks] : {std::pair{"3.5", false}, std::pair{"4.0", true}}) {
        SCOPED_TRACE(version);
        TempDir dir;
        WebServer server;
        server.serve(kVersionFile, version_file(version), "text/javascript");
        Recorded recorded;
        auto app = App::create(recording_platform(dir, recorded, server.url("")));
        bool asked = false;
        run_app(app, [&] {
            // The 1.5 s wait below starts only once the check has really fetched the file, so a
            // slow fetch cannot pass for no question.
            ASSERT_TRUE(wait_until([&] { return server.was_requested(kVersionFile); }));
            // A question that is due gets all the time it needs; one that is
            // not due has had time enough to come after 1.5 s.
            auto* message = wait_for_window("message-box", asks ? 20000ms : 1500ms);
            asked = message != nullptr;
            // Returning ends this run's body with asked still false.
            if (message == nullptr) return;
            auto* cancel = find_widget<Gtk::Button>(*message, "cancel-button");
            ASSERT_NE(cancel, nullptr);
            cancel->clicked();
            EXPECT_TRUE(message_box_closed());
        });
        EXPECT_EQ(asked, asks);
        // Holds in both runs: no question opens nothing, and Cancel opens nothing either.
        EXPECT_TRUE(recorded.opened.empty());
    }
}

TEST(UpdateCheck, AServerThatNeverAnswersHoldsNothingUpAndQuittingIsImmediate) {
    TempDir dir;
    RawServer silent(RawServer::Answer::Silence);
    Recorded recorded;
    auto app = App::create(recording_platform(dir, recorded, silent.site()));
    // Set as the body ends; the difference after run_app returns is how long quitting took while
    // the check still waited.
    std::chrono::steady_clock::time_point closed;
    bool asked = true;
    run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        // A connection has been accepted and never answered, so from here on the check is stuck
        // waiting.
        ASSERT_TRUE(wait_until([&] { return silent.accepted() > 0; }));
        // The window takes input while the check waits.
        ASSERT_TRUE(wait_until_settled(*window));
        // Opening Preferences by shortcut and closing it shows the window still handles input
        // during the stalled check.
        press("ctrl+comma");
        auto* dialog = wait_for_window("preferences-dialog", 2s);
        ASSERT_NE(dialog, nullptr);
        dialog->close();
        ASSERT_TRUE(wait_until([&] { return find_window("preferences-dialog") == nullptr; }));
        asked = find_window("message-box") != nullptr;
        closed = std::chrono::steady_clock::now();
    });
    const auto took = std::chrono::steady_clock::now() - closed;
    EXPECT_LT(took, 1s) << "quitting does not wait for the check";
    EXPECT_FALSE(asked);
    // Checked after run_app has returned, so no question may appear even while quitting.
    EXPECT_TRUE(windows_named("message-box").empty()) << "nor does quitting ask";
}

TEST(MessageDialog, NoticeShowsOkAloneAndTheCloseBoxAnswersNothing) {
    TempDir dir;
    Recorded recorded;
    auto app = App::create(recording_platform(dir, recorded, "http://127.0.0.1:9"));
    Pictures pictures(VANTOR_BUILD_DIR);
    using Answer = MessageBox::Answer;
    std::vector<Answer> notice_answers, question_answers;
    bool cancel_hidden = false, picture = false, cancel_shown_after = false;
    std::string notice_text, question_text;
    run_app(app, [&] {
        // A notice built with Ok alone; its Cancel button still exists but must be hidden once
        // shown.
        MessageBox notice(pictures.message_icon(), "Saved.", MessageBox::Buttons::Ok);
        notice.signal_answered().connect([&](Answer answer) { notice_answers.push_back(answer); });
        auto* text = find_widget<Gtk::Label>(notice, "message-text");
        auto* icon = find_widget<PictureView>(notice, "icon");
        auto* cancel = find_widget<Gtk::Button>(notice, "cancel-button");
        ASSERT_NE(text, nullptr);
        ASSERT_NE(icon, nullptr);
        ASSERT_NE(cancel, nullptr);
        notice_text = text->get_text();
        picture = icon->picture() != nullptr;
        notice.show_modal();
        ASSERT_TRUE(wait_until([&] { return notice.get_mapped(); }));
        // Read only after mapping, since the buttons are laid out when the box is shown.
        cancel_hidden = !cancel->get_visible();
        // Closing the window stands in for the close box; it must answer Closed, not Ok.
        notice.close();  // the close box
        ASSERT_TRUE(wait_until([&] { return !notice.get_visible(); }));

        // A question after the notice is laid out for itself.
        MessageBox question(pictures.message_icon(), "Go on?", MessageBox::Buttons::OkCancel);
        question.signal_answered().connect(
            [&](Answer answer) { question_answers.push_back(answer); });
        auto* question_label = find_widget<Gtk::Label>(question, "message-text");
        auto* question_cancel = find_widget<Gtk::Button>(question, "cancel-button");
        ASSERT_NE(question_label, nullptr);
        ASSERT_NE(question_cancel, nullptr);
        question.show_modal();
        ASSERT_TRUE(wait_until_settled(question));
        question_text = question_label->get_text();
        cancel_shown_after = question_cancel->get_visible() && question_cancel->get_sensitive();
        // Return triggers the default button, which must be OK.
        press("Return");
        ASSERT_TRUE(wait_until([&] { return !question.get_visible(); }));
    });
    EXPECT_EQ(notice_text, "Saved.");
    EXPECT_TRUE(cancel_hidden);
    EXPECT_TRUE(picture);
    // Exactly one entry: the close box answers once, and with Closed.
    EXPECT_EQ(notice_answers, std::vector<Answer>{Answer::Closed})
        << "the close box answers nothing";
    EXPECT_EQ(question_text, "Go on?");
    EXPECT_TRUE(cancel_shown_after) << "every use starts from a fresh layout";
    EXPECT_EQ(question_answers, std::vector<Answer>{Answer::Ok}) << "Return answers OK";
}

TEST(About, OneWindowItsPicturesReadOnceLinkOpensThePageAndABackgroundPressCloses) {
    TempDir dir;
    Recorded recorded;
    auto app = App::create(recording_platform(dir, recorded, "https://vantor.example"));
    run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(wait_until_settled(*window));
        // Activated twice in a row; the second must bring up the same window, not a second one.
        app->activate_action("about");
        app->activate_action("about");
        auto* about = wait_for_window("about-window");
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(windows_named("about-window").size(), 1u) << "About twice leaves one window";
        ASSERT_TRUE(wait_until_settled(*about));
        EXPECT_EQ(about->get_title(), "Untitled");
        auto* text = find_widget<Gtk::Label>(*about, "about-text");
        auto* picture = find_widget<PictureView>(*about, "picture");
        auto* link = find_widget<Gtk::Label>(*about, "website-link");
        ASSERT_NE(text, nullptr);
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(text->get_text(), std::string("Vantor\nv3.5\n\n") + kCopyrightLine);
        ASSERT_NE(picture->picture(), nullptr);
        // In the light appearance the link is drawn plain blue.
        EXPECT_EQ(text_color(*link), "rgb(0,0,255)");

        // A point inside the link label; the link must open the page in the browser and leave
        // About open.
        click(*link, 20, 8);
        ASSERT_TRUE(wait_until([&] { return recorded.opened.size() == 1; }));
        EXPECT_EQ(recorded.opened.front(), "https://vantor.example/downloads/vantor/");
        EXPECT_EQ(find_window("about-window"), about) << "the link leaves the window open";

        // A point on the window's background below the link, which closes the window.
        click(*about, 10, 150);
        EXPECT_TRUE(wait_until([&] { return find_window("about-window") == nullptr; }));

        app->activate_action("about");
        auto* again = wait_for_window("about-window");
        ASSERT_NE(again, nullptr);
        // Still one load after reopening: the pictures read the first time are kept.
        EXPECT_EQ(app->picture_loads(), 1) << "the picture files are read once";
        again->close();
    });
}

TEST(About, TheLinkIsLightBlueInADarkAppearance) {
    TempDir dir;
    Recorded recorded;
    auto app = App::create(recording_platform(dir, recorded, "https://vantor.example"));
    // A property proxy; assigning it changes the default settings for the whole process.
    auto prefer_dark = Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme();
    std::string color;
    run_app(app, [&] {
        // Switched on before About opens, so the link's colour is chosen under the dark
        // appearance.
        prefer_dark = true;
        app->activate_action("about");
        auto* about = find_window("about-window");
        ASSERT_NE(about, nullptr);
        auto* link = find_widget<Gtk::Label>(*about, "website-link");
        ASSERT_NE(link, nullptr);
        color = text_color(*link);
        about->close();
    });
    // The setting belongs to the whole process: the tests after this one start light.
    prefer_dark = false;
    // The dark-appearance link colour, in the form text_color produces.
    EXPECT_EQ(color, "rgb(0,178,238)");
}

TEST(About, WithoutItsPictureFilesTheWindowOpensEmptyAndTheNextTriesAgain) {
    TempDir dir;
    Recorded recorded;
    auto platform = recording_platform(dir, recorded, "https://vantor.example");
    // A directory that was never created, so no picture file can be read.
    platform.resource_dir = dir.file("nothing-here");
    auto app = App::create(platform);
    run_app(app, [&] {
        app->activate_action("about");
        auto* about = find_window("about-window");
        ASSERT_NE(about, nullptr);
        auto* picture = find_widget<PictureView>(*about, "picture");
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->picture(), nullptr);
        about->close();
        ASSERT_TRUE(wait_until([&] { return find_window("about-window") == nullptr; }));
        app->activate_action("about");
        // Two loads: a failed read is not remembered, and the second window tries again.
        EXPECT_EQ(app->picture_loads(), 2);
        auto* again = find_window("about-window");
        ASSERT_NE(again, nullptr);
        again->close();
    });
}

TEST(CloseWindow, ClosesTheMainWindowBehindTheAboutWindowAndNeverADialog) {
    TempDir dir;
    Recorded recorded;
    auto app = App::create(recording_platform(dir, recorded, "http://127.0.0.1:9"));
    bool about_stayed = false, still_running = false;
    const int status = run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(wait_until_settled(*window));
        app->activate_action("about");
        auto* about = wait_for_window("about-window");
        ASSERT_NE(about, nullptr);
        ASSERT_TRUE(wait_until_settled(*about));
        // With About in front, Ctrl+W still targets the main window, and About must survive.
        press("ctrl+w");  // About in front: Close Window still closes the main window
        ASSERT_TRUE(wait_until([&] { return find_window("main-window") == nullptr; }));
        about_stayed = find_window("about-window") == about;
        // Only a dialog is left; the action must leave it open and the program running, so the
        // status stays 0.
        app->activate_action("close-window");  // nothing left to close but a dialog
        // Gives the action time to act before the window is checked.
        spin(200ms);
        still_running = find_window("about-window") == about;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(about_stayed);
    EXPECT_TRUE(still_running);
}

TEST(Help, AsksTheBrowserForTheHelpPageBesideTheProgramEvenInAFolderWithBlanks) {
    TempDir dir;
    // A folder name with a blank and a '#', both of which must be escaped in a file URI, where '#'
    // would otherwise begin a fragment.
    const auto folder = dir.file("Program Files #1");
    g_mkdir_with_parents(folder.c_str(), 0700);
    write_file(folder + "/vantor.html", read_file(std::string(VANTOR_BUILD_DIR) + "/vantor.html"));
    Recorded recorded;
    auto platform = recording_platform(dir, recorded, "http://127.0.0.1:9");
    platform.resource_dir = folder;
    auto app = App::create(platform);
    run_app(app, [&] { app->activate_action("help"); });
    ASSERT_EQ(recorded.opened.size(), 1u);
    // Decodes the percent escapes back into a path; returns null if the string is not a file URI.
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
// The pop-up reports to the server whether window.opener survived, by requesting /opener?kept or
// /opener?lost.
const char kPopup[] = R"html(<!doctype html><title>popup</title>
<script>fetch('/opener?' + (window.opener ? 'kept' : 'lost'));</script>)html";

// The pop-up windows, shown or not yet: a window counts from the page's
// request until it is destroyed.
std::vector<Gtk::Window*> popups() {
    // Matched by window name, so a pop-up counts even before it is shown.
    return windows_named("popup-window");
}

TEST(Popups, WithTheSwitchOffAPageOpensAWindowThatKeepsItsOpener) {
    TempDir dir;
    WebServer server;
    server.serve("/", kOpener);
    server.serve("/automatic", kPopup);
    write_file(dir.file("dummy"), "");
    // Makes the opener page the address the main window loads at start.
    store_address(dir, server.url("/"));
    Recorded recorded;
    auto app = App::create(recording_platform(dir, recorded, "http://127.0.0.1:9"));
    std::string popup_title;
    const int status = run_app(app, [&] {
        // The page's own timer opens the automatic window 300 ms after loading.
        ASSERT_TRUE(wait_until([&] { return popups().size() == 1; }));
        ASSERT_TRUE(wait_until([&] { return server.was_requested("/opener?kept"); }));
        auto* popup = popups().front();
        ASSERT_TRUE(wait_until([&] { return popup->get_title() == "popup"; }));
        popup_title = popup->get_title();
        // Close Window closes the document window in front: the pop-up.
        ASSERT_TRUE(wait_until_settled(*popup));
        // With the pop-up in front, Ctrl+W closes it and leaves the main window.
        press("ctrl+w");
        ASSERT_TRUE(wait_until([&] { return popups().empty(); }));
        EXPECT_NE(find_window("main-window"), nullptr);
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
    store_address(dir, server.url("/"));
    Recorded recorded;
    auto app = App::create(recording_platform(dir, recorded, "http://127.0.0.1:9"));
    run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        WebKitWebView* page = find_web_view(*window);
        ASSERT_NE(page, nullptr);
        // Turns the switch on before the page's timer can fire.
        app->activate_action("block-popups");
        ASSERT_TRUE(app->popups_blocked());
        ASSERT_TRUE(wait_until([&] { return server.was_requested("/"); }));
        // Well past the page's 300 ms timer, so the automatic window.open has already been
        // refused.
        spin(1200ms);  // the page's own window.open has come and gone
        EXPECT_TRUE(popups().empty()) << "a window the page opens by itself is refused";
        EXPECT_FALSE(server.was_requested("/automatic"));

        ASSERT_TRUE(wait_until_settled(*window));
        // A point inside the 300 by 100 button at the page's top left, so window.open runs from a
        // user click.
        click(*Glib::wrap(GTK_WIDGET(page)), 100, 50);
        EXPECT_TRUE(wait_until([&] { return popups().size() == 1; }))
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
    WebServer server;
    // A newer version, so the update check asks: a question that wraps over
    // several lines of the message box's text area.
    server.serve(kVersionFile, version_file("3.6"), "text/javascript");
    // A password, so that its prompt guards Preferences.
    write_prefs(dir, "# Vantor prefs\n" + make_password_record("Geheim") + "\tPortal:password\n");
    Recorded recorded;
    auto app = App::create(recording_platform(dir, recorded, server.url("")));
    run_app(app, [&] {
        // In the order a user meets them. Each is left before the next comes:
        // while a modal one is up, GTK would refuse to close the others.
        struct Case {
            const char* name;
            const char* title;
            // Expected allocated size in pixels once the window has appeared.
            int width, height;
            // open brings the window up; leave takes it away so that the next case can start.
            std::function<void()> open;
            std::function<void(Gtk::Window&)> leave;
        };
        const auto close = [](Gtk::Window& window) { window.close(); };
        // The message box comes from the update check by itself, and Preferences is reached
        // through the password prompt's leave, so both have empty openers.
        const Case cases[] = {
            {"message-box", "Quillmark", 445, 148, [] {}, close},  // comes by itself
            {"password-dialog", "Password", 290, 168, [&] { app->activate_action("preferences"); },
             [](Gtk::Window& prompt) {
                 // The right password leads on to Preferences.
                 auto* typed = find_widget<Gtk::Entry>(prompt, "password-entry");
                 auto* ok = find_widget<Gtk::Button>(prompt, "ok-button");
                 ASSERT_NE(typed, nullptr);
                 ASSERT_NE(ok, nullptr);
                 // The password written to the prefs above; a wrong one would not lead on to
                 // Preferences.
                 typed->set_text("Geheim");
                 ok->clicked();
             }},
            {"preferences-dialog", "Preferences", 600, 151, [] {}, close},
            {"about-window", "Untitled", 264, 328, [&] { app->activate_action("about"); }, close},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            c.open();
            auto* window = wait_for_window(c.name);
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->get_title(), c.title);
            // Each dialog keeps the size it was laid out with, so none may be resizable.
            EXPECT_FALSE(window->get_resizable());
            EXPECT_EQ(window->get_allocated_width(), c.width);
            EXPECT_EQ(window->get_allocated_height(), c.height);
            c.leave(*window);
            // Waits for the window to go; a modal one still up would block the next case.
            ASSERT_TRUE(wait_until([&] { return find_window(c.name) == nullptr; }));
        }
    });
    // The update question was closed through its close box, so no download page was opened.
    EXPECT_TRUE(recorded.opened.empty()) << "the question was closed, not answered";
}

}  // namespace
}  // namespace vantor::test

namespace vantor::test {
namespace {

TEST(Pictures, AScreenOfScaleTwoGetsTheDoubleSizedImage) {
    if (ran_in_own_process()) return;  // the scale is read as the toolkit starts
    // GDK_SCALE is read when the toolkit starts, so it must be set before run_app; true overwrites
    // any value already set.
    g_setenv("GDK_SCALE", "2", true);  // read when the toolkit starts, below
    TempDir dir;
    Recorded recorded;
    auto app = App::create(recording_platform(dir, recorded, "http://127.0.0.1:9"));
    int scale = 0, drawn_width = 0;
    run_app(app, [&] {
        app->activate_action("about");
        auto* about = wait_for_window("about-window");
        ASSERT_NE(about, nullptr);
        auto* picture = find_widget<PictureView>(*about, "picture");
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(picture->picture(), nullptr);
        scale = picture->get_scale_factor();
        // for_scale picks the image for scale 2; 304 is twice the 152 of the normal image.
        drawn_width = picture->picture()->for_scale(scale)->get_width();
        about->close();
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
    // 167 is odd, so each run of 256 indices yields every byte value once; 4096 bytes repeat that
    // 16 times.
    for (int i = 0; i < 4096; ++i)
        junk += static_cast<char>((i * 167 + 13) % 256);
    // Ends in a cut-off version marker followed by invalid bytes, including a NUL.
    junk += "ite('v\xff\x00\xfe";
    // A newer version named only past the cap: reading more than the cap would ask.
    std::string huge(100 * 1024 * 1024, 'x');
    huge += "document.write('v9.9');";
    for (const auto& [name, body] : {std::pair{"binary junk", junk}, std::pair{"100 MB", huge}}) {
        SCOPED_TRACE(name);
        TempDir dir;
        WebServer server;
        // Served as octet-stream, so neither body is announced as script.
        server.serve(kVersionFile, body, "application/octet-stream");
        Recorded recorded;
        auto app = App::create(recording_platform(dir, recorded, server.url("")));
        bool asked = false, usable = false;
        run_app(app, [&] {
            ASSERT_TRUE(wait_until([&] { return server.was_requested(kVersionFile); }));
            // Time for a question to come; one that came is closed, so that
            // the program can be tried.
            if (auto* message = wait_for_window("message-box", 1500ms)) {
                asked = true;
                message->close();
                ASSERT_TRUE(message_box_closed());
            }
            auto* window = find_window("main-window");
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(wait_until_settled(*window));
            press("ctrl+comma");
            // Preferences opening within 3 s shows the program still takes input after the bad
            // file.
            usable = wait_for_window("preferences-dialog", 3s) != nullptr;
        });
        EXPECT_FALSE(asked);
        EXPECT_TRUE(usable);
        EXPECT_TRUE(recorded.opened.empty());
    }
}

}  // namespace
}  // namespace vantor::test
