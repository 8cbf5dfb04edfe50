// What the program shows when a page cannot be shown as it is: a certificate
// that cannot be trusted, a web process that crashes once or again, an address
// that cannot be reached.
#include <signal.h>

#include <fstream>

#include "gui_fixture.h"
#include "web/sandbox_check.h"

namespace vantor::test {
namespace {

using namespace std::chrono_literals;

TEST(WebFailures, AnUntrustedCertificateShowsAnErrorPageWithNoWayThrough) {
    TempDir dir;
    WebServer server(WebServer::Security::SelfSignedTls);
    server.serve("/", "<title>secret</title><p>should not be shown");
    store_address(dir, server.url("/"));
    auto app = App::create(test_platform(dir, "Portal"));
    std::string title;
    double links = -1;
    run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(wait_until([&] { return page_title(*window) == "Certificate not trusted"; }));
        title = page_title(*window);
        WebKitWebView* page = find_web_view(*window);
        ASSERT_NE(page, nullptr);
        bool done = false;
        webkit_web_view_evaluate_javascript(
            page, "document.querySelectorAll('a, button, form').length", -1, nullptr, nullptr,
            nullptr,
            [](GObject* view, GAsyncResult* result, gpointer data) {
                auto* out = static_cast<std::pair<double*, bool*>*>(data);
                if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(
                        WEBKIT_WEB_VIEW(view), result, nullptr)) {
                    *out->first = jsc_value_to_double(value);
                    g_object_unref(value);
                }
                *out->second = true;
            },
            new std::pair<double*, bool*>(&links, &done));
        ASSERT_TRUE(wait_until([&] { return done; }));
    });
    EXPECT_EQ(title, "Certificate not trusted");
    EXPECT_EQ(links, 0) << "nothing on the page lets the page through";
    EXPECT_FALSE(server.was_requested("/")) << "the page itself was never asked for";
}

TEST(WebFailures, ACrashReloadsOnceAndASecondCrashShowsAPageToReload) {
    TempDir dir;
    WebServer server;
    server.serve("/app", "<title>app</title><p>the app");
    store_address(dir, server.url("/app"));
    auto app = App::create(test_platform(dir, "Portal"));
    run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(wait_until([&] { return page_title(*window) == "app"; }));
        ASSERT_EQ(server.requests_of("/app"), 1);

        for (pid_t pid : processes_below("WebKitWebProces"))
            kill(pid, SIGKILL);
        ASSERT_TRUE(wait_until([&] { return server.requests_of("/app") == 2; }))
            << "reloaded once in a new web process";
        ASSERT_TRUE(wait_until([&] { return page_title(*window) == "app"; }));

        for (pid_t pid : processes_below("WebKitWebProces"))
            kill(pid, SIGKILL);
        ASSERT_TRUE(wait_until([&] { return page_title(*window) == "This page stopped working"; }));
        spin(500ms);
        EXPECT_EQ(server.requests_of("/app"), 2) << "no reload loop";
        EXPECT_EQ(find_window("main-window"), window) << "the program stays";
    });
}

TEST(WebFailures, AnUnreachableAddressLeavesTheProgramRunning) {
    TempDir dir;
    const std::string address =
        "http://127.0.0.1:" + std::to_string(closed_port()) + "/nothing-listens-here";
    store_address(dir, address);
    auto app = App::create(test_platform(dir, "Portal"));
    bool settled = false, still_there = false;
    std::string title;
    const int status = run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        WebKitWebView* page = find_web_view(*window);
        ASSERT_NE(page, nullptr);
        // The refused connection fails the load at once; the engine shows its error page.
        settled = wait_until(
            [&] { return page_uri(*window) == address && !webkit_web_view_is_loading(page); });
        spin(500ms);
        still_there = find_window("main-window") == window;
        title = window->get_title();
    });
    EXPECT_TRUE(settled);
    EXPECT_TRUE(still_there);
    EXPECT_EQ(title, address);
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace vantor::test

namespace vantor::test {
namespace {

// Whether the page's web process runs inside bubblewrap's sandbox.
bool web_process_in_sandbox() {
    for (pid_t pid : processes_below("WebKitWebProces")) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const pid_t parent = static_cast<pid_t>(std::atoi(line.c_str() + line.rfind(')') + 4));
        std::ifstream comm("/proc/" + std::to_string(parent) + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name == "bwrap") return true;
    }
    return false;
}

TEST(Sandbox, PagesRunInTheSandboxWhereTheSystemCanMakeOne) {
    if (!sandbox_available()) GTEST_SKIP() << "this system cannot make a sandbox";
    TempDir dir;
    WebServer server;
    server.serve("/", "<title>shown</title>");
    store_address(dir, server.url("/"));
    auto app = App::create(test_platform(dir, "Portal"));
    bool shown = false, sandboxed = false;
    run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        shown = wait_until([&] { return page_title(*window) == "shown"; });
        sandboxed = web_process_in_sandbox();
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(sandboxed);
}

// The search path holds no bubblewrap here. The test changes the search path of
// its process, so it runs in a process of its own.
TEST(Sandbox, WithoutBubblewrapThePageStillShows) {
    if (ran_in_own_process()) return;
    g_setenv("PATH", "/nonexistent", true);
    TempDir dir;
    WebServer server;
    server.serve("/", "<title>shown</title>");
    store_address(dir, server.url("/"));
    auto app = App::create(test_platform(dir, "Portal"));
    bool shown = false, sandboxed = true;
    run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        shown = wait_until([&] { return page_title(*window) == "shown"; });
        sandboxed = web_process_in_sandbox();
    });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(sandboxed);
}

}  // namespace
}  // namespace vantor::test
