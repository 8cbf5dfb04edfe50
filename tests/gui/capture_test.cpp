// What the user sees while a page captures the camera, the microphone or the
// screen: the bar under the menus naming what is captured, read as a screen
// reader reads it, whose Stop button ends the capture (the page sees its
// tracks end); the same in a pop-up window; what the web app reports for
// everything its pages capture; screen sharing asked at every request and
// never kept; and, where the desktop has no way to share the screen, the
// page's own error without a question.
//
// There is no camera or screen to capture under a virtual screen: WebKit's
// stand-in devices ("mock capture devices") take their place, so what is
// tested is what the program shows and stops, not the picture.
#include <gtkmm/button.h>

#include "gui_fixture.h"
#include "page_script.h"
#include "web/capture.h"
#include "windows/capture_bar.h"
#include "windows/permission_bar.h"

namespace vantor::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPage = "<!doctype html><title>call</title><p>A page that calls.";

std::string permissions_file(const TempDir& dir) {
    return dir.path() + "/data/vantor/portal/permissions.ini";
}

std::string site_of(const WebServer& server) {
    return server.url("").substr(std::string("http://").size());
}

// The view of the window once its page has that title, with the stand-in
// devices in place of real ones; nullptr when the page did not come.
WebKitWebView* page_with_devices(Gtk::Window& window, const std::string& title) {
    if (!wait_until([&] { return page_title(window) == title; })) return nullptr;
    WebKitWebView* view = find_web_view(window);
    webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(view), TRUE);
    return view;
}

// Asks for a stream and keeps it in the page, with a promise of the kinds of
// its tracks that the program ended (a track the page stops itself does not
// count). Returns the kinds of the tracks, or the error's name.
std::string capture_script(const std::string& call) {
    return "try {"
           "  const stream = await navigator.mediaDevices." +
           call +
           ";"
           "  window.held = stream;"
           "  window.ended = Promise.all(stream.getTracks().map((track) => new Promise("
           "      (done) => track.addEventListener('ended', () => done(track.kind)))));"
           "  return stream.getTracks().map((track) => track.kind).sort().join(' ');"
           "} catch (error) { return error.name; }";
}

constexpr const char* kEndedTracks = "return (await window.ended).sort().join(' ');";

// Waits until the window's permission bar asks that question and takes
// answers, then answers it with the keys, the keyboard taken to the bar first
// (F6), where its shortcuts hold.
bool answer(Gtk::Window& window, const std::string& question, const std::string& keys) {
    auto* bar = find_widget<PermissionBar>(window, "permission-bar");
    if (bar == nullptr ||
        !wait_until([&] { return bar->get_mapped() && bar->question() == question; }) ||
        !wait_until_settled(window) || !wait_until([&] { return bar->takes_answers(); }))
        return false;
    press("F6");
    press(keys);
    return true;
}

CaptureBar* capture_bar(Gtk::Window& window) {
    return find_widget<CaptureBar>(window, "capture-bar");
}

// Waits until the capture bar is on screen with these words; gives what it
// says then (empty when it never came).
std::string notice_shown(Gtk::Window& window, const std::string& expected) {
    auto* bar = capture_bar(window);
    if (bar == nullptr) return "no capture bar";
    wait_until([&] { return bar->get_mapped() && bar->notice() == expected; });
    return bar->get_mapped() ? bar->notice() : "";
}

bool capture_bar_hidden(Gtk::Window& window) {
    auto* bar = capture_bar(window);
    return bar != nullptr && wait_until([&] { return !bar->get_visible(); });
}

// What a screen reader finds: the bar named by its words, and its button.
bool readable(Gtk::Window& window, const std::string& notice) {
    return find_accessible<CaptureBar>(window, notice) != nullptr &&
           find_accessible<Gtk::Button>(window, "Stop") != nullptr;
}

void click_stop(Gtk::Window& window) {
    auto* stop = find_accessible<Gtk::Button>(window, "Stop");
    ASSERT_NE(stop, nullptr);
    ASSERT_TRUE(wait_until_settled(window));
    click(*stop, stop->get_allocated_width() / 2, stop->get_allocated_height() / 2);
}

constexpr Capture kCameraAndMicrophone{CaptureState::On, CaptureState::On, CaptureState::Off};

TEST(CaptureBar, NamesTheCameraAndMicrophoneUntilStopButtonEndsTheirTracks) {
    TempDir dir;
    WebServer server;
    server.serve("/", kPage);
    store_address(dir, server.url("/"));
    const std::string notice = site_of(server) + " is using your camera and microphone";

    auto app = App::create(test_platform(dir, "Portal"));
    std::string got, shown, paused_notice, ended;
    bool hidden_before = false, is_readable = false, hidden_after = false, page_has_keys = false;
    Capture reported, paused, after_stop{CaptureState::On};
    run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        auto* view = page_with_devices(*window, "call");
        ASSERT_NE(view, nullptr);
        hidden_before = !capture_bar(*window)->get_visible();
        PageScript call(view, capture_script("getUserMedia({video: true, audio: true})"));
        ASSERT_TRUE(
            answer(*window, site_of(server) + " wants to use your camera and microphone", "alt+a"));
        ASSERT_TRUE(call.wait());
        got = call.result();
        shown = notice_shown(*window, notice);
        is_readable = readable(*window, notice);
        auto& web_app = *app->web_apps().front();
        wait_until([&] { return web_app.capture() == kCameraAndMicrophone; });
        reported = web_app.capture();

        // A paused camera is still held by the page: it stays named.
        webkit_web_view_set_camera_capture_state(view, WEBKIT_MEDIA_CAPTURE_STATE_MUTED);
        wait_until([&] { return web_app.capture().camera == CaptureState::Paused; });
        paused = web_app.capture();
        paused_notice = capture_bar(*window)->notice();

        // Alt+S is the bar's Stop button.
        ASSERT_TRUE(wait_until_settled(*window));
        press("alt+s");
        PageScript tracks(view, kEndedTracks);
        ASSERT_TRUE(tracks.wait());
        ended = tracks.result();
        hidden_after = capture_bar_hidden(*window);
        wait_until([&] { return !web_app.capture().any(); });
        after_stop = web_app.capture();
        page_has_keys = gtk_widget_is_focus(GTK_WIDGET(view));
    });
    EXPECT_TRUE(hidden_before) << "nothing is captured before the page asks";
    EXPECT_EQ(got, "audio video");
    EXPECT_EQ(shown, notice);
    EXPECT_TRUE(is_readable);
    EXPECT_EQ(reported, kCameraAndMicrophone);
    EXPECT_EQ(paused, (Capture{CaptureState::Paused, CaptureState::On, CaptureState::Off}));
    EXPECT_EQ(paused_notice, notice);
    EXPECT_EQ(ended, "audio video") << "the page sees both tracks end";
    EXPECT_TRUE(hidden_after);
    EXPECT_EQ(after_stop, Capture{});
    EXPECT_TRUE(page_has_keys) << "the keyboard goes back to the page";
}

TEST(CaptureBar, ScreenSharingIsAskedEveryTimeAndNeverKept) {
    TempDir dir;
    WebServer server;
    server.serve("/", kPage);
    store_address(dir, server.url("/"));
    // What an older version kept counts for nothing, and stays in the file.
    const std::string kept_before = "[" + server.url("") + "]\nscreen=allow\n";
    g_mkdir_with_parents((dir.path() + "/data/vantor/portal").c_str(), 0700);
    write_file(permissions_file(dir), kept_before);
    const std::string question = site_of(server) + " wants to share your screen";

    std::string shared, notice, ended, shared_again;
    bool hidden = false;
    run_app(App::create(test_platform(dir, "Portal")), [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        auto* view = page_with_devices(*window, "call");
        ASSERT_NE(view, nullptr);
        // A script run by the program counts as the user's gesture, which
        // getDisplayMedia() needs.
        PageScript share(view, capture_script("getDisplayMedia({video: true})"));
        ASSERT_TRUE(answer(*window, question, "alt+a"));
        ASSERT_TRUE(share.wait());
        shared = share.result();
        notice = notice_shown(*window, site_of(server) + " is sharing your screen");
        click_stop(*window);
        PageScript tracks(view, kEndedTracks);
        ASSERT_TRUE(tracks.wait());
        ended = tracks.result();
        hidden = capture_bar_hidden(*window);

        PageScript again(view, capture_script("getDisplayMedia({video: true})"));
        ASSERT_TRUE(answer(*window, question, "alt+d")) << "asked again";
        ASSERT_TRUE(again.wait());
        shared_again = again.result();
    });
    EXPECT_EQ(shared, "video");
    EXPECT_EQ(notice, site_of(server) + " is sharing your screen");
    EXPECT_EQ(ended, "video");
    EXPECT_TRUE(hidden);
    EXPECT_EQ(shared_again, "NotAllowedError");
    EXPECT_EQ(read_file(permissions_file(dir)), kept_before) << "neither answer was kept";
}

TEST(CaptureBar, APopUpWindowShowsWhatItsPageCaptures) {
    TempDir dir;
    WebServer server;
    server.serve("/", kPage);
    server.serve("/call", "<!doctype html><title>pop-up call</title><p>A call.");
    store_address(dir, server.url("/"));
    const std::string notice = site_of(server) + " is using your microphone";

    auto app = App::create(test_platform(dir, "Portal"));
    std::string got, shown;
    bool main_bar_hidden = false, is_readable = false;
    Capture during, after_close{CaptureState::On};
    run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        ASSERT_NE(page_with_devices(*window, "call"), nullptr);
        run_script(find_web_view(*window), "window.open('/call', 'call', 'width=500,height=400');");
        auto* popup = wait_for_window("popup-window");
        ASSERT_NE(popup, nullptr);
        auto* view = page_with_devices(*popup, "pop-up call");
        ASSERT_NE(view, nullptr);
        PageScript call(view, capture_script("getUserMedia({audio: true})"));
        ASSERT_TRUE(answer(*popup, site_of(server) + " wants to use your microphone", "alt+a"));
        ASSERT_TRUE(call.wait());
        got = call.result();
        shown = notice_shown(*popup, notice);
        is_readable = readable(*popup, notice);
        main_bar_hidden = !capture_bar(*window)->get_visible();
        auto& web_app = *app->web_apps().front();
        during = web_app.capture();

        // The window goes, and its page's capture with it.
        popup->close();
        wait_until([&] { return !web_app.capture().any(); });
        after_close = web_app.capture();
    });
    EXPECT_EQ(got, "audio");
    EXPECT_EQ(shown, notice);
    EXPECT_TRUE(is_readable);
    EXPECT_TRUE(main_bar_hidden) << "the main window's page captures nothing";
    EXPECT_EQ(during, (Capture{CaptureState::Off, CaptureState::On, CaptureState::Off}));
    EXPECT_EQ(after_close, Capture{});
}

// The desktop shares a screen through its portal; this session's portal has
// no screen capture (nor is there one at all on a desktop without a portal).
TEST(CaptureBar, WithoutTheDesktopsScreenSharingThePageGetsItsOwnError) {
    TempDir dir;
    WebServer server;
    server.serve("/", kPage);
    store_address(dir, server.url("/"));

    std::string outcome;
    bool asked = true, shown = true;
    run_app(App::create(test_platform(dir, "Portal")), [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(wait_until([&] { return page_title(*window) == "call"; }));
        PageScript share(find_web_view(*window), capture_script("getDisplayMedia({video: true})"));
        auto* bar = find_widget<PermissionBar>(*window, "permission-bar");
        ASSERT_TRUE(share.wait(60s));
        outcome = share.result();
        asked = bar->get_visible();
        shown = capture_bar(*window)->get_visible();
    });
    EXPECT_TRUE(outcome == "NotAllowedError" || outcome == "OverconstrainedError" ||
                outcome == "NotFoundError")
        << outcome;
    EXPECT_FALSE(asked) << "nothing to ask about";
    EXPECT_FALSE(shown);
}

}  // namespace
}  // namespace vantor::test
