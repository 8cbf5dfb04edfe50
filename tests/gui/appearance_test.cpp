// The program follows the desktop's dark appearance as the settings portal
// states it, at start and when it changes while the program runs.
#include <gio/gio.h>
#include <gtkmm/settings.h>

#include "fake_portal.h"
#include "gui_fixture.h"

namespace vantor::test {
namespace {

bool prefers_dark() {
    return Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme().get_value();
}

TEST(Appearance, FollowsTheDesktopsDarkPreferenceAtStartAndWhenItChanges) {
    // The program follows the desktop once per run, and the private bus
    // changes the environment of the whole process.
    if (ran_in_own_process()) return;
    FakePortal portal(1);
    TempDir dir;
    auto app = App::create(test_platform(dir, "Portal"));
    bool dark_at_start = false, light_after_change = false;
    run_app(app, [&] {
        dark_at_start = wait_until(prefers_dark, std::chrono::seconds(5));
        portal.change(2);  // prefer light
        light_after_change = wait_until([] { return !prefers_dark(); }, std::chrono::seconds(5));
    });
    EXPECT_TRUE(dark_at_start);
    EXPECT_TRUE(light_after_change);
}

}  // namespace
}  // namespace vantor::test
