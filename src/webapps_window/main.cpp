// vantor-webapps: the Web Apps window. One window per session: a second start
// brings the first one to the front.
#include <glibmm/miscutils.h>
#include <gtkmm/application.h>

#include <memory>

#include "web_apps_window.h"

namespace vantor {
namespace {

// The application id, which the desktop entry carries as its name.
constexpr const char* kApplicationId = "org.vantor.WebApps";

class WebAppsApplication : public Gtk::Application {
  public:
    WebAppsApplication() : Gtk::Application(kApplicationId) {}

  protected:
    void on_startup() override {
        Gtk::Application::on_startup();
        for (const auto& [action, shortcut] : WebAppsWindow::shortcuts())
            set_accel_for_action(action, shortcut);
    }

    void on_activate() override {
        if (!window_) {
            window_ = std::make_unique<WebAppsWindow>(WebAppPlaces::from_environment());
            add_window(*window_);
        }
        window_->present();
    }

  private:
    std::unique_ptr<WebAppsWindow> window_;
};

}  // namespace
}  // namespace vantor

int main(int argc, char** argv) {
    Glib::set_application_name("Web Apps");
    vantor::WebAppsApplication application;
    return application.run(argc, argv);
}
