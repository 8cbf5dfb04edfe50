// A main window built alone, around a web session of its own, with a host of
// the test's in the application's place: the window carries out exactly what
// its host handles, hands the pages' new windows to it, and keeps the page
// area, whose size is the one stored, within its limits.
#include "gui_fixture.h"
#include "web/web_session.h"
#include "windows/main_window.h"

namespace vantor::test {
namespace {

class RecordingHost : public WindowHost {
  public:
    bool handles(std::string_view action) const override { return action == "about"; }
    void carry_out(const std::string& action) override { carried_out.push_back(action); }
    WebView* popup_for(WebView&, bool user_gesture) override {
        popups_asked.push_back(user_gesture);
        return nullptr;
    }
    void open_outside(const std::string& uri) override { opened.push_back(uri); }

    std::vector<std::string> carried_out;
    std::vector<bool> popups_asked;
    std::vector<std::string> opened;
};

TEST(MainWindowAlone, DoesWhatItsHostHandlesAndKeepsThePageWithinItsLimits) {
    TempDir dir;
    WebServer server;
    server.serve("/", "<!doctype html><title>alone</title><script>window.open('/other')</script>");
    auto app = App::create(test_platform(dir, "Portal"));
    RecordingHost host;
    std::vector<WindowGeometry> reported;
    bool preferences_available = true, about_available = false;
    int page_width = 0, page_height = 0;
    run_app(app, [&] {
        WebSession session(LaunchFiles(UserPlaces::inside(dir.file("alone")), "Alone"),
                           dir.file("downloads"), "Alone", VANTOR_BUILD_DIR,
                           [](const std::string&) {});
        auto view = session.new_view();
        auto& page = *view;
        MainWindow window(host, session, std::move(view));
        window.signal_resized().connect(
            [&](const WindowGeometry& geometry) { reported.push_back(geometry); });
        window.place({100, 100, 400, 300});
        window.show_address(server.url("/"), "Alone");
        window.show();
        ASSERT_TRUE(wait_until_settled(window));
        ASSERT_TRUE(wait_until([&] { return !host.popups_asked.empty(); }))
            << "the page's window.open reaches the host";

        window.menu_bar().update_availability();
        preferences_available = window.menu_bar().item("preferences")->get_sensitive();
        about_available = window.menu_bar().item("about")->get_sensitive();
        window.menu_bar().item("about")->activate();

        // Far below the smallest page: the page area stops at its limit (its
        // width at the menu bar's, which is wider), and that is the size
        // reported.
        window.resize(10, 10);
        ASSERT_TRUE(wait_until([&] {
            return !reported.empty() &&
                   page.widget().get_allocated_height() == reported.back().height;
        }));
        page_width = page.widget().get_allocated_width();
        page_height = page.widget().get_allocated_height();
        window.hide();
    });
    EXPECT_EQ(host.popups_asked, std::vector<bool>{false}) << "a script's window, no gesture";
    EXPECT_FALSE(preferences_available);
    EXPECT_TRUE(about_available);
    EXPECT_EQ(host.carried_out, std::vector<std::string>{"about"});
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back().height, kMinWindowSide) << "the page's height, below the menu bar";
    EXPECT_EQ(page_height, kMinWindowSide);
    EXPECT_GE(page_width, kMinWindowSide);
    EXPECT_EQ(reported.back().width, page_width);
}

}  // namespace
}  // namespace vantor::test
