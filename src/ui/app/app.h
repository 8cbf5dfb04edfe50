// The application object: the process that runs web apps. It starts the web
// app it was started as, page first, and, in a desktop session, owns the bus
// name of its environment, so that web apps started later in the same
// environment open in this process (a start hands its launch over and ends)
// instead of each paying for a program of its own. Every web app keeps its own
// settings, web session and windows (app/web_app.h); the process ends once
// the last of them has. The commands of the menus go to the web app whose
// window is in front.
#pragma once

#include <gtkmm/application.h>

#include <memory>
#include <string>
#include <vector>

#include "app/web_app.h"
#include "dialogs/pictures.h"
#include "gobject_ptr.h"
#include "system/platform.h"

namespace vantor {

class HostService;

class App : public Gtk::Application {
  public:
    static Glib::RefPtr<App> create(Platform platform);
    ~App() override;

    const Platform& platform() const { return platform_; }
    // The web app this process was started as: its launch name (empty
    // before the start), its settings as they stand now, its pop-up switch.
    const std::string& launch_name() const;
    const LaunchSettings& settings() const;
    bool popups_blocked() const;
    // How often the pictures were read from disk.
    int picture_loads() const { return pictures_.loads(); }

    // The web apps that run now, in the order they started.
    std::vector<WebApp*> web_apps() const;
    // Starts another web app in this process and shows its window, as a
    // later start hands it over. startup_id is the desktop's token of that
    // start, when it had one.
    WebApp& open(const std::string& executable_path, const std::string& startup_id = {});

    // Runs the program until the last window of its last web app closes, or
    // hands the start over to the process that already runs web apps in this
    // environment and returns at once. The page is asked for first; then the
    // application starts up, builds its window and shows it.
    int run();

  protected:
    explicit App(Platform platform);
    void on_activate() override;

  private:
    void on_shutdown();
    // The web app whose window is in front, else the one started last.
    WebApp* current_web_app() const;
    WebApp& add_web_app(const std::string& executable_path);
    void on_last_window_closed(WebApp& web_app);
    // Ends the web app; the first one's settings stay readable here.
    void end_web_app(WebApp& web_app, bool process_ending);
    // Owns the environment's bus name, once the first window is up.
    void become_host();

    Platform platform_;
    Pictures pictures_;
    // The web apps that run; one that ended goes once its windows have.
    std::vector<std::unique_ptr<WebApp>> web_apps_;
    // The web app the process was started as, while it runs; what it was
    // when it ended.
    WebApp* first_ = nullptr;
    std::string first_launch_name_;
    LaunchSettings first_settings_;
    bool first_popups_blocked_ = false;
    GObjectPtr<GDBusConnection> bus_;
    std::string host_bus_name_;
    std::unique_ptr<HostService> host_;
};

}  // namespace vantor
