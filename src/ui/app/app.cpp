#include "app/app.h"

#include <glibmm/main.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>
#include <chrono>

#include "system/appearance.h"
#include "system/desktop_identity.h"
#include "system/display.h"
#include "system/host_link.h"
#include "web/sandbox_check.h"
#include "windows/menu_bar.h"

namespace vantor {

namespace {

// How long a start waits for the running process to take its launch before
// it goes on alone: far longer than a process that runs takes to answer.
constexpr std::chrono::milliseconds kHandOverPatience{2000};

// The commands of the menus that the application carries out.
constexpr const char* kCommands[] = {"about", "block-popups", "close-window", "help",
                                     "preferences"};

// The desktop's token of this launch, for the window that answers it.
std::string launch_token() {
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const char* token = g_getenv(name);
        if (token != nullptr && *token != '\0') return token;
    }
    return {};
}

}  // namespace

Glib::RefPtr<App> App::create(Platform platform) {
    return Glib::RefPtr<App>(new App(std::move(platform)));
}

App::App(Platform platform)
    : Gtk::Application(Glib::ustring(), Gio::APPLICATION_NON_UNIQUE),
      platform_(std::move(platform)),
      pictures_(platform_.resource_dir) {
    signal_shutdown().connect(sigc::mem_fun(*this, &App::on_shutdown));
}

App::~App() {
    when_display_lost({});
    host_.reset();
    // The windows of the web apps go before the application they belong to.
    web_apps_.clear();
}

const std::string& App::launch_name() const {
    return first_ != nullptr ? first_->launch_name() : first_launch_name_;
}

const LaunchSettings& App::settings() const {
    return first_ != nullptr ? first_->settings() : first_settings_;
}

bool App::popups_blocked() const {
    return first_ != nullptr ? first_->popups_blocked() : first_popups_blocked_;
}

std::vector<WebApp*> App::web_apps() const {
    std::vector<WebApp*> running;
    for (const auto& web_app : web_apps_) {
        if (!web_app->ended()) running.push_back(web_app.get());
    }
    return running;
}

int App::run() {
    if (platform_.share_process) {
        bus_ = session_bus();
        if (bus_) {
            host_bus_name_ = own_host_bus_name();
            if (hand_over(bus_.get(), host_bus_name_, platform_.executable_path, launch_token(),
                          kHandOverPatience))
                return 0;
        }
    }
    // Whether the pages can run in a sandbox is found out while the toolkit
    // starts (a trial run of bubblewrap, when no earlier answer still holds):
    // the web session waits for the answer only if it is not there yet.
    start_sandbox_check(platform_.places.cache_dir);
    first_ = &add_web_app(platform_.executable_path);
    // The process's own name and class are its first web app's.
    show_as_launch_name(first_->launch_name());
    // The page goes first: WebKit's processes start up and fetch it while the
    // application starts up and builds its window.
    first_->start();
    return Gtk::Application::run();
}

WebApp& App::add_web_app(const std::string& executable_path) {
    web_apps_.push_back(std::make_unique<WebApp>(*this, platform_, pictures_, executable_path));
    auto& web_app = *web_apps_.back();
    web_app.signal_last_window_closed().connect(
        [this, &web_app] { on_last_window_closed(web_app); });
    return web_app;
}

WebApp& App::open(const std::string& executable_path, const std::string& startup_id) {
    auto& web_app = add_web_app(executable_path);
    web_app.start();
    web_app.show(startup_id);
    return web_app;
}

void App::on_activate() {
    Gtk::Application::on_activate();
    // The commands work from every window of the program (the About window
    // in front, say), their shortcuts too; each goes to the web app in front.
    for (const char* command : kCommands) {
        add_action(command, [this, action = std::string(command)] {
            if (auto* web_app = current_web_app()) web_app->carry_out(action);
        });
    }
    for (const auto& entry : kMenuTable) {
        const auto is_command = [&entry](const char* command) { return entry.action == command; };
        if (!entry.shortcut.empty() &&
            std::any_of(std::begin(kCommands), std::end(kCommands), is_command))
            set_accels_for_action("app." + std::string(entry.action),
                                  {accelerator_name(entry.shortcut)});
    }
    // A compositor that ends takes the process with it; the web apps still
    // write their preferences.
    when_display_lost([this] {
        for (auto* web_app : web_apps())
            end_web_app(*web_app, true);
    });
    // Windows without an icon of their own show the program's; set before
    // the first one is drawn.
    use_program_icon(platform_.resource_dir);
    // Asked once the page's load is under way, and still before the window
    // is first drawn: the answer comes back through the main loop.
    follow_desktop_appearance();
    if (first_ != nullptr) first_->show();
    // Later starts are taken once the first window is on its way.
    if (bus_) Glib::signal_idle().connect_once(sigc::mem_fun(*this, &App::become_host));
}

void App::become_host() {
    if (host_ || web_apps().empty()) return;
    host_ = std::make_unique<HostService>(
        bus_.get(), host_bus_name_,
        [this](const std::string& executable_path, const std::string& startup_id) {
            open(executable_path, startup_id);
        });
}

WebApp* App::current_web_app() const {
    const auto running = web_apps();
    if (running.empty()) return nullptr;
    if (const auto* active = const_cast<App*>(this)->get_active_window()) {
        for (auto* web_app : running) {
            if (web_app->owns(*active)) return web_app;
        }
    }
    return running.back();
}

void App::on_last_window_closed(WebApp& web_app) {
    if (web_app.ended()) return;
    const bool last = web_apps().size() == 1;
    // A start from now on runs a process of its own: this one is ending.
    if (last) host_.reset();
    end_web_app(web_app, last);
    // Its windows go once their hide signals have returned; then it goes.
    Glib::signal_idle().connect_once(sigc::track_obj(
        [this, gone = &web_app] {
            std::erase_if(web_apps_, [gone](const auto& each) { return each.get() == gone; });
        },
        *this));
}

void App::end_web_app(WebApp& web_app, bool process_ending) {
    web_app.end(process_ending);
    if (&web_app != first_) return;
    first_launch_name_ = web_app.launch_name();
    first_settings_ = web_app.settings();
    first_popups_blocked_ = web_app.popups_blocked();
    first_ = nullptr;
}

void App::on_shutdown() {
    host_.reset();
    for (auto* web_app : web_apps())
        end_web_app(*web_app, true);
}

}  // namespace vantor
