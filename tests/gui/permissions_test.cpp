// What pages get when they ask for a permission: the bar above the page that
// asks the user, in plain words, answered by keyboard or mouse and only on
// purpose (not by a click or a key that came before it stood half a second,
// nor by its shortcuts while the page has the keyboard); the answer kept
// per site in the launch name's permissions file and given again at the next
// start without asking; closing the bar or leaving the page granting and
// keeping nothing; requests waiting in turn; a pop-up window asking in its own
// window; location and camera decided as answered; a frame of another site
// never hearing the page's answers; and a permissions file that cannot be
// read deciding nothing and staying as it is.
#include <sys/stat.h>

#include <gtkmm/button.h>

#include "gui_fixture.h"
#include "page_helpers.h"
#include "page_script.h"
#include "windows/permission_bar.h"

namespace vantor::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPage = "<!doctype html><title>asks</title><p>A page that asks.";

// The launch name "Portal" keeps its answers here.
std::string permissions_file(const TempDir& dir) {
    return dir.path() + "/data/vantor/portal/permissions.ini";
}

// The main window once its page (titled "asks") is shown, and its view.
struct Shown {
    Gtk::Window* window = nullptr;
    WebKitWebView* view = nullptr;
};

Shown page_shown(const std::string& title = "asks") {
    Shown shown;
    shown.window = find_window("main-window");
    if (shown.window == nullptr) return shown;
    if (!wait_until([&] { return page_title(*shown.window) == title; })) return shown;
    shown.view = find_web_view(*shown.window);
    return shown;
}

PermissionBar* bar_of(Gtk::Window& window) {
    return find_widget<PermissionBar>(window, "permission-bar");
}

// Waits until the window's bar is on screen asking that question.
bool bar_asks(Gtk::Window& window, const std::string& question) {
    auto* bar = bar_of(window);
    return bar != nullptr &&
           wait_until([&] { return bar->get_mapped() && bar->question() == question; });
}

bool bar_hidden(Gtk::Window& window) {
    auto* bar = bar_of(window);
    return bar != nullptr && wait_until([&] { return !bar->get_visible(); });
}

// Waits until the bar's question has stood long enough for an answer.
bool bar_takes_answers(Gtk::Window& window) {
    auto* bar = bar_of(window);
    return bar != nullptr && wait_until([&] { return bar->takes_answers(); });
}

// Clicks a button of the bar with the mouse, as a user who read the question.
// The window's other bars have buttons of their own (a close button among
// them).
void click_button(Gtk::Window& window, const std::string& accessible_name) {
    auto* bar = bar_of(window);
    ASSERT_NE(bar, nullptr);
    auto* button = find_accessible<Gtk::Button>(*bar, accessible_name);
    ASSERT_NE(button, nullptr) << accessible_name;
    ASSERT_TRUE(wait_until_settled(window));
    ASSERT_TRUE(bar_takes_answers(window));
    click(*button, button->get_allocated_width() / 2, button->get_allocated_height() / 2);
}

const char* kAskNotifications = "return await Notification.requestPermission();";
const char* kAskLocation = R"js(
    return await new Promise((done) => navigator.geolocation.getCurrentPosition(
        () => done('position'), (error) => done('error ' + error.code), {timeout: 10000}));)js";

std::string site_of(const WebServer& server) {
    return server.url("").substr(std::string("http://").size());
}

struct AnswerCase {
    const char* name;
    const char* keys;    // typed to answer; none: the button is clicked
    const char* button;  // clicked when no keys are typed
    const char* granted;
    const char* kept;
    // What the page sees before it asks at the next start: WebKit shows a
    // denied answer as not given (Notification.permission "default", query
    // "prompt") until the page asks, so pages cannot tell users apart by it.
    const char* before_asking = "";
    const char* queried_before_asking = "";
    friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};

class KeptAnswer : public testing::TestWithParam<AnswerCase> {};

TEST_P(KeptAnswer, IsGivenAgainAtTheNextStartWithoutAsking) {
    const auto& c = GetParam();
    TempDir dir;
    WebServer server;
    server.serve("/", kPage);
    store_address(dir, server.url("/"));
    const std::string question = site_of(server) + " wants to show notifications";

    std::string answered, permission_after;
    bool accessible = false, hidden = false, page_has_keyboard = false;
    run_app(App::create(test_platform(dir, "Portal")), [&] {
        const auto page = page_shown();
        ASSERT_NE(page.view, nullptr);
        PageScript request(page.view, kAskNotifications);
        ASSERT_TRUE(bar_asks(*page.window, question));
        // What a screen reader finds: the question as the bar's name, and
        // the two buttons by their names.
        accessible = find_accessible<PermissionBar>(*page.window, question) != nullptr &&
                     find_accessible<Gtk::Button>(*page.window, "Allow") != nullptr &&
                     find_accessible<Gtk::Button>(*page.window, "Deny") != nullptr;
        if (c.keys != nullptr) {
            ASSERT_TRUE(wait_until_settled(*page.window));
            ASSERT_TRUE(bar_takes_answers(*page.window));
            // F6 takes the keyboard to the bar, where its shortcuts hold.
            press("F6");
            press(c.keys);
        } else {
            click_button(*page.window, c.button);
        }
        ASSERT_TRUE(request.wait());
        answered = request.result();
        hidden = bar_hidden(*page.window);
        page_has_keyboard = gtk_widget_is_focus(GTK_WIDGET(page.view));
        permission_after = run_script(page.view, "return Notification.permission;");
    });
    EXPECT_TRUE(accessible);
    EXPECT_TRUE(page_has_keyboard) << "the answered bar gives the keyboard back to the page";
    EXPECT_EQ(answered, c.granted);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(permission_after, c.granted);
    const auto text = read_file(permissions_file(dir));
    EXPECT_NE(text.find("[" + server.url("") + "]\nnotifications=" + c.kept + "\n"),
              std::string::npos)
        << text;
    struct stat info {};
    ASSERT_EQ(stat(permissions_file(dir).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The next start: the page knows the answer before it asks, and asking
    // gets it at once.
    std::string permission_at_start, queried, asked_again;
    bool bar_shown = false;
    run_app(App::create(test_platform(dir, "Portal")), [&] {
        const auto page = page_shown();
        ASSERT_NE(page.view, nullptr);
        permission_at_start = run_script(page.view, "return Notification.permission;");
        queried = run_script(
            page.view,
            "return (await navigator.permissions.query({name: 'notifications'})).state;");
        asked_again = run_script(page.view, kAskNotifications);
        bar_shown = bar_of(*page.window)->get_visible();
    });
    EXPECT_EQ(permission_at_start, c.before_asking);
    EXPECT_EQ(queried, c.queried_before_asking);
    EXPECT_EQ(asked_again, c.granted);
    EXPECT_FALSE(bar_shown);
}

INSTANTIATE_TEST_SUITE_P(Answers, KeptAnswer,
                         testing::Values(AnswerCase{"AllowByKeyboard", "alt+a", nullptr, "granted",
                                                    "allow", "granted", "granted"},
                                         AnswerCase{"DenyByMouse", nullptr, "Deny", "denied",
                                                    "deny", "default", "prompt"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Permissions, ClosingTheBarGrantsNothingAndKeepsNothing) {
    TempDir dir;
    WebServer server;
    server.serve("/", kPage);
    store_address(dir, server.url("/"));
    const std::string question = site_of(server) + " wants to show notifications";

    std::string answered, permission_after;
    bool hidden = false;
    run_app(App::create(test_platform(dir, "Portal")), [&] {
        const auto page = page_shown();
        ASSERT_NE(page.view, nullptr);
        PageScript request(page.view, kAskNotifications);
        ASSERT_TRUE(bar_asks(*page.window, question));
        click_button(*page.window, "Close");
        ASSERT_TRUE(request.wait());
        answered = request.result();
        hidden = bar_hidden(*page.window);
        permission_after = run_script(page.view, "return Notification.permission;");
    });
    EXPECT_NE(answered, "granted");
    EXPECT_NE(permission_after, "granted");
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(file_exists(permissions_file(dir))) << read_file(permissions_file(dir));

    // Nothing was decided: the next start asks again.
    bool asked_again = false;
    run_app(App::create(test_platform(dir, "Portal")), [&] {
        const auto page = page_shown();
        ASSERT_NE(page.view, nullptr);
        PageScript request(page.view, kAskNotifications);
        asked_again = bar_asks(*page.window, question);
    });
    EXPECT_TRUE(asked_again);
}

// A page that asks for the location as the user presses the mouse on it or
// types into its field: a hostile page's way to have its question answered
// by a click or a key meant for the page.
constexpr const char* kAsksOnInput = R"(<!doctype html><title>asks</title>
<style>body { margin: 0 } input { width: 100vw; height: 100vh; font-size: 40px }</style>
<input id=field>
<script>
  window.answers = [];
  const ask = () => navigator.geolocation.getCurrentPosition(
      () => answers.push('position'), (error) => answers.push('error ' + error.code),
      {timeout: 10000});
  field.addEventListener('mousedown', ask);
  field.addEventListener('keydown', ask, {once: true});
</script>)";

TEST(Permissions, TheBarIsAnsweredOnlyOnPurpose) {
    TempDir dir;
    WebServer server;
    server.serve("/", kAsksOnInput);
    store_address(dir, server.url("/"));
    const std::string question = site_of(server) + " wants to know your location";

    std::string answers_after_keys, answers_after_double_click, answers_at_end;
    bool asked_after_keys = false, asked_after_double_click = false, page_kept_keyboard = false;
    run_app(App::create(test_platform(dir, "Portal")), [&] {
        const auto page = page_shown();
        ASSERT_NE(page.view, nullptr);
        ASSERT_TRUE(wait_until_settled(*page.window));
        auto* bar = bar_of(*page.window);

        // Typing into the page's field: its first key asks; Alt+A, the
        // Allow button's shortcut, typed once the question stands, stays
        // the page's.
        run_script(page.view, "field.focus(); return '';");
        press("h i");
        ASSERT_TRUE(bar_asks(*page.window, question));
        ASSERT_TRUE(bar_takes_answers(*page.window));
        press("alt+a");
        press("alt+d");
        spin(300ms);
        asked_after_keys = bar->get_mapped() && bar->question() == question;
        page_kept_keyboard = gtk_widget_is_focus(GTK_WIDGET(page.view));
        answers_after_keys = run_script(page.view, "return answers.join();");

        // Where the Allow button stands while it asks, in the window.
        auto* allow = find_accessible<Gtk::Button>(*page.window, "Allow");
        ASSERT_NE(allow, nullptr);
        int x = 0, y = 0;
        ASSERT_TRUE(allow->translate_coordinates(*page.window, allow->get_allocated_width() / 2,
                                                 allow->get_allocated_height() / 2, x, y));
        // A new page: the question goes unanswered, and the bar with it.
        webkit_web_view_reload(page.view);
        ASSERT_TRUE(bar_hidden(*page.window));
        ASSERT_TRUE(wait_until([&] {
            return run_script(page.view, "return String(window.answers && answers.length);") == "0";
        }));
        // The page has taken the bar's room again, under the point.
        ASSERT_TRUE(wait_until([&] {
            int view_x = 0, view_y = 0;
            return gtk_widget_translate_coordinates(GTK_WIDGET(page.window->gobj()),
                                                    GTK_WIDGET(page.view), x, y, &view_x,
                                                    &view_y) &&
                   view_y >= 0 && view_y < gtk_widget_get_allocated_height(GTK_WIDGET(page.view));
        }));
        // A double-click where the Allow button appears: the first press
        // asks, the second click lands on the button that came under it.
        pointer_at(*page.window, x, y, "mousedown 1");
        ASSERT_TRUE(wait_until([&] { return bar->get_mapped(); }));
        xdo("mouseup 1 click 1");
        spin(300ms);
        asked_after_double_click = bar->get_mapped() && bar->question() == question;
        answers_after_double_click = run_script(page.view, "return answers.join();");

        // Answered once the question has stood.
        click_button(*page.window, "Deny");
        ASSERT_TRUE(bar_hidden(*page.window));
        ASSERT_TRUE(wait_until(
            [&] { return run_script(page.view, "return answers.join();") == "error 1"; }));
        answers_at_end = run_script(page.view, "return answers.join();");
    });
    EXPECT_TRUE(asked_after_keys) << "typed keys answered nothing";
    EXPECT_TRUE(page_kept_keyboard);
    EXPECT_EQ(answers_after_keys, "");
    EXPECT_TRUE(asked_after_double_click) << "the double-click answered nothing";
    EXPECT_EQ(answers_after_double_click, "");
    EXPECT_EQ(answers_at_end, "error 1");
    const auto text = read_file(permissions_file(dir));
    EXPECT_NE(text.find("location=deny"), std::string::npos) << text;
    EXPECT_EQ(text.find("=allow"), std::string::npos) << text;
}

TEST(Permissions, RequestsWaitInTurnAndGoWithTheirPage) {
    TempDir dir;
    WebServer server;
    server.serve("/", kPage);
    server.serve("/next", "<!doctype html><title>next</title><p>Another page of the site.");
    store_address(dir, server.url("/"));
    const auto site = site_of(server);

    std::string first, repeated;
    bool asked_location = false, hidden = false, asked_location_again = false;
    run_app(App::create(test_platform(dir, "Portal")), [&] {
        const auto page = page_shown();
        ASSERT_NE(page.view, nullptr);
        PageScript notifications(page.view, kAskNotifications);
        ASSERT_TRUE(bar_asks(*page.window, site + " wants to show notifications"));
        PageScript location(page.view, kAskLocation);
        PageScript notifications_again(page.view, kAskNotifications);
        spin(300ms);
        EXPECT_EQ(bar_of(*page.window)->question(), site + " wants to show notifications")
            << "the first question stays until it is answered";

        click_button(*page.window, "Deny");
        ASSERT_TRUE(notifications.wait());
        first = notifications.result();
        // The same question, asked again meanwhile, has its answer too.
        ASSERT_TRUE(notifications_again.wait());
        repeated = notifications_again.result();
        asked_location = bar_asks(*page.window, site + " wants to know your location");

        // Another page takes this one's place: its question goes unanswered.
        webkit_web_view_load_uri(page.view, server.url("/next").c_str());
        hidden = bar_hidden(*page.window);
        ASSERT_TRUE(wait_until([&] { return page_title(*page.window) == "next"; }));
        PageScript location_again(page.view, kAskLocation);
        asked_location_again = bar_asks(*page.window, site + " wants to know your location");
    });
    EXPECT_EQ(first, "denied");
    EXPECT_EQ(repeated, "denied");
    EXPECT_TRUE(asked_location);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(asked_location_again) << "leaving the page decided nothing";
    const auto text = read_file(permissions_file(dir));
    EXPECT_NE(text.find("notifications=deny"), std::string::npos) << text;
    EXPECT_EQ(text.find("location"), std::string::npos) << text;
}

class LocationAnswer : public testing::TestWithParam<AnswerCase> {};

// Where GeoClue is missing (as here) an allowed page learns that no position
// is available; a denied one that it may not know.
TEST_P(LocationAnswer, DecidesWhatThePageLearns) {
    const auto& c = GetParam();
    TempDir dir;
    WebServer server;
    server.serve("/", kPage);
    store_address(dir, server.url("/"));

    std::string outcome, state;
    run_app(App::create(test_platform(dir, "Portal")), [&] {
        const auto page = page_shown();
        ASSERT_NE(page.view, nullptr);
        PageScript request(page.view, kAskLocation);
        ASSERT_TRUE(bar_asks(*page.window, site_of(server) + " wants to know your location"));
        click_button(*page.window, c.button);
        ASSERT_TRUE(request.wait(30s));
        outcome = request.result();
        state = run_script(
            page.view, "return (await navigator.permissions.query({name: 'geolocation'})).state;");
    });
    if (std::string(c.kept) == "allow") {
        EXPECT_NE(outcome, "error 1") << "PERMISSION_DENIED";
        EXPECT_TRUE(outcome == "position" || outcome == "error 2" || outcome == "error 3")
            << outcome;
    } else {
        EXPECT_EQ(outcome, "error 1") << "PERMISSION_DENIED";
    }
    EXPECT_EQ(state, c.granted);
    EXPECT_NE(read_file(permissions_file(dir)).find(std::string("location=") + c.kept),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Answers, LocationAnswer,
                         testing::Values(AnswerCase{"Allow", nullptr, "Allow", "granted", "allow"},
                                         AnswerCase{"Deny", nullptr, "Deny", "denied", "deny"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CaptureCase {
    const char* name;
    const char* capture;   // the page's call for its stream
    const char* question;  // what it wants, after the site's name
    const char* button;
    const char* outcome;            // the stream's kinds of track, or the error's name
    std::vector<std::string> kept;  // none for the screen, which is never kept
    friend void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }
};

class CaptureAnswer : public testing::TestWithParam<CaptureCase> {};

// There is no camera or screen to capture under a virtual screen: WebKit's
// stand-in devices take their place, so what is tested is the decision, not
// the picture.
TEST_P(CaptureAnswer, DecidesWhetherThePageGetsTheDevices) {
    const auto& c = GetParam();
    TempDir dir;
    WebServer server;
    server.serve("/", kPage);
    store_address(dir, server.url("/"));

    std::string outcome;
    run_app(App::create(test_platform(dir, "Portal")), [&] {
        const auto page = page_shown();
        ASSERT_NE(page.view, nullptr);
        webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(page.view),
                                                        TRUE);
        PageScript request(page.view, std::string(R"js(
            try {
                const stream = await navigator.mediaDevices.)js") +
                                          c.capture + R"js(;
                const kinds = stream.getTracks().map((track) => track.kind).sort().join(' ');
                stream.getTracks().forEach((track) => track.stop());
                return kinds;
            } catch (error) {
                return error.name;
            })js");
        ASSERT_TRUE(bar_asks(*page.window, site_of(server) + " wants to " + c.question));
        click_button(*page.window, c.button);
        ASSERT_TRUE(request.wait());
        outcome = request.result();
    });
    EXPECT_EQ(outcome, c.outcome);
    const auto text = read_file(permissions_file(dir));
    for (const auto& line : c.kept)
        EXPECT_NE(text.find(line + "\n"), std::string::npos) << line << " in\n" << text;
    // Sharing the screen is asked at every request (see capture_test.cpp).
    EXPECT_EQ(text.find("screen"), std::string::npos) << text;
}

const std::vector<std::string> kCameraAndMicrophone = {"camera", "microphone"};

INSTANTIATE_TEST_SUITE_P(Answers, CaptureAnswer,
                         testing::Values(CaptureCase{"CameraAllowed",
                                                     "getUserMedia({video: true, audio: true})",
                                                     "use your camera and microphone",
                                                     "Allow",
                                                     "audio video",
                                                     {"camera=allow", "microphone=allow"}},
                                         CaptureCase{"CameraDenied",
                                                     "getUserMedia({video: true, audio: true})",
                                                     "use your camera and microphone",
                                                     "Deny",
                                                     "NotAllowedError",
                                                     {"camera=deny", "microphone=deny"}},
                                         CaptureCase{"MicrophoneAlone",
                                                     "getUserMedia({audio: true})",
                                                     "use your microphone",
                                                     "Allow",
                                                     "audio",
                                                     {"microphone=allow"}},
                                         CaptureCase{"ScreenAllowed",
                                                     "getDisplayMedia({video: true})",
                                                     "share your screen",
                                                     "Allow",
                                                     "video",
                                                     {}},
                                         CaptureCase{"ScreenDenied",
                                                     "getDisplayMedia({video: true})",
                                                     "share your screen",
                                                     "Deny",
                                                     "NotAllowedError",
                                                     {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Permissions, APopUpWindowAsksInItsOwnWindow) {
    TempDir dir;
    WebServer server;
    server.serve("/", kPage);
    server.serve("/popup", std::string("<!doctype html><title>pop-up</title><script>") +
                               "navigator.geolocation.getCurrentPosition(() => {}, () => {});" +
                               "</script>");
    store_address(dir, server.url("/"));

    bool asked_in_popup = false, main_bar_hidden = false;
    run_app(App::create(test_platform(dir, "Portal")), [&] {
        const auto page = page_shown();
        ASSERT_NE(page.view, nullptr);
        run_script(page.view, "window.open('/popup', 'sign-in', 'width=500,height=400');");
        auto* popup = wait_for_window("popup-window");
        ASSERT_NE(popup, nullptr);
        asked_in_popup = bar_asks(*popup, site_of(server) + " wants to know your location");
        main_bar_hidden = !bar_of(*page.window)->get_visible();
        if (asked_in_popup) click_button(*popup, "Allow");
        wait_until([&] { return file_exists(permissions_file(dir)); });
    });
    EXPECT_TRUE(asked_in_popup);
    EXPECT_TRUE(main_bar_hidden);
    EXPECT_NE(read_file(permissions_file(dir)).find("location=allow"), std::string::npos);
}

struct FrameCase {
    const char* name;
    const char* frame;  // the iframe's attributes
    const char* frame_hears;
    const char* page_hears;  // while the frame is there
    friend void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }
};

class FrameQuery : public testing::TestWithParam<FrameCase> {};

// The engine gives a frame's navigator.permissions.query the page's origin:
// a frame of another site in the app's page would hear the app's answers.
TEST_P(FrameQuery, IsAnsweredForTheOriginThatAsks) {
    const auto& c = GetParam();
    TempDir dir;
    WebServer server;
    const std::string other_site = server.url("/inner").replace(7, 9, "localhost");
    server.serve("/inner", R"(<!doctype html><script>
        navigator.permissions.query({name: 'notifications'}).then(
            (status) => status.state, (error) => 'error ' + error.name)
          .then((state) => parent.postMessage(state, '*'));
        </script>)");
    std::string frame = c.frame;
    if (const auto at = frame.find("OTHER"); at != std::string::npos)
        frame.replace(at, 5, other_site);
    server.serve("/", std::string(R"(<!doctype html><title>asks</title><script>
        window.frameSaid = new Promise((done) => addEventListener('message', (e) => done(e.data)));
        </script><iframe )") +
                          frame + "></iframe>");
    store_address(dir, server.url("/"));
    g_mkdir_with_parents((dir.path() + "/data/vantor/portal").c_str(), 0700);
    write_file(permissions_file(dir), "[" + server.url("") + "]\nnotifications=allow\n");

    std::string frame_heard, page_heard;
    run_app(App::create(test_platform(dir, "Portal")), [&] {
        const auto page = page_shown();
        ASSERT_NE(page.view, nullptr);
        frame_heard = run_script(page.view, "return await frameSaid;");
        page_heard = run_script(
            page.view,
            "return (await navigator.permissions.query({name: 'notifications'})).state;");
    });
    EXPECT_EQ(frame_heard, c.frame_hears);
    EXPECT_EQ(page_heard, c.page_hears);
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameQuery,
                         testing::Values(FrameCase{"OwnSite", "src=/inner", "granted", "granted"},
                                         FrameCase{"OtherSite", "src=OTHER", "prompt", "prompt"},
                                         FrameCase{"SandboxedOwnPage",
                                                   "sandbox=allow-scripts src=/inner", "prompt",
                                                   "prompt"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnreadableCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    std::function<bool(const std::string& path)> unchanged;
    friend void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }
};

bool is_kind(const std::string& path, mode_t kind) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

// Says "allow", but is no key file: a key before any site.
constexpr const char* kNoKeyFile = "notifications=allow\n[http://127.0.0.1]\nthis is no key\n";

const UnreadableCase kUnreadable[] = {
    {"Directory", [](const std::string& path) { g_mkdir_with_parents(path.c_str(), 0700); },
     [](const std::string& path) { return is_kind(path, S_IFDIR); }},
    {"NoKeyFile", [](const std::string& path) { write_file(path, kNoKeyFile); },
     [](const std::string& path) { return read_file(path) == kNoKeyFile; }},
    // A FIFO must not hold the program up waiting for a writer.
    {"Fifo", [](const std::string& path) { mkfifo(path.c_str(), 0600); },
     [](const std::string& path) { return is_kind(path, S_IFIFO); }},
};

class UnreadableFile : public testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableFile, DecidesNothingAndIsNeverReplaced) {
    TempDir dir;
    WebServer server;
    server.serve("/", kPage);
    store_address(dir, server.url("/"));
    g_mkdir_with_parents((dir.path() + "/data/vantor/portal").c_str(), 0700);
    GetParam().make(permissions_file(dir));

    bool asked = false;
    std::string answered, asked_again;
    run_app(App::create(test_platform(dir, "Portal")), [&] {
        const auto page = page_shown();
        ASSERT_NE(page.view, nullptr);
        PageScript request(page.view, kAskNotifications);
        asked = bar_asks(*page.window, site_of(server) + " wants to show notifications");
        ASSERT_TRUE(asked);
        click_button(*page.window, "Allow");
        ASSERT_TRUE(request.wait());
        answered = request.result();
        // The answer holds for the rest of the run, though it cannot be kept.
        PageScript location(page.view, kAskLocation);
        ASSERT_TRUE(bar_asks(*page.window, site_of(server) + " wants to know your location"));
        click_button(*page.window, "Deny");
        ASSERT_TRUE(location.wait());
        asked_again = run_script(
            page.view, "return (await navigator.permissions.query({name: 'geolocation'})).state;");
    });
    EXPECT_TRUE(asked);
    EXPECT_EQ(answered, "granted");
    EXPECT_EQ(asked_again, "denied");
    EXPECT_TRUE(GetParam().unchanged(permissions_file(dir)));
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableFile, testing::ValuesIn(kUnreadable),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantor::test
