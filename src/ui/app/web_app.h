// One web app the program runs: a launch name with its settings (read from
// its preferences file as it starts, written when its last window closes),
// its web session, its windows and its commands (Preferences behind its
// password, Close Window, the pop-up switch, About, Help) and the update check
// of its start. The application may run several of them side by side in one
// process; none shares anything with another but the process.
#pragma once

#include <gtkmm/application.h>
#include <sigc++/signal.h>
#include <sigc++/trackable.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/shown_windows.h"
#include "dialogs/pictures.h"
#include "launch_settings.h"
#include "preferences_store.h"
#include "system/platform.h"
#include "web/capture.h"
#include "windows/window_host.h"

namespace vantor {

class AboutWindow;
class MainWindow;
class MessageBox;
class PasswordDialog;
class PreferencesDialog;
struct PreferencesChange;
class UpdateCheck;
class WebSession;
class WebView;

inline constexpr const char* kPreferencesWriteFailed = "Preferencesfile could not be written.";

class WebApp : public WindowHost, public sigc::trackable {
  public:
    // The web app of the launch name that executable_path was started as.
    // Its windows belong to application; the platform and the pictures are
    // the process's, shared by every web app in it.
    WebApp(Gtk::Application& application, const Platform& platform, Pictures& pictures,
           const std::string& executable_path);
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    const std::string& launch_name() const { return launch_name_; }
    // The settings of the launch name as they stand now.
    const LaunchSettings& settings() const { return settings_; }
    bool popups_blocked() const { return popups_blocked_; }

    // Reads the settings and starts loading the address, in a view the main
    // window takes when it is built: the page is asked for before anything
    // else of the web app.
    void start();
    // Builds the main window around the loading page and shows it; the update
    // check follows once it is on screen. startup_id, when given, is the
    // desktop's token of the launch that asked for it.
    void show(const std::string& startup_id = {});
    // Whether the window is one of this web app's.
    bool owns(const Gtk::Window& window) const { return windows_.holds(window); }

    // The commands of the menus: "about", "block-popups", "close-window",
    // "help", "preferences".
    bool handles(std::string_view action) const override;
    void carry_out(const std::string& action) override;

    // Opens the maker's download page in the system's browser.
    void open_download_page();

    // What the pages of its windows capture now (camera, microphone,
    // screen), together, and when that changes: for what shows it outside
    // those windows, such as a tray item while they are hidden. Each window
    // shows its own page's in its capture bar.
    Capture capture() const;
    sigc::signal<void(Capture)>& signal_capture_changed() { return capture_changed_; }

    // The web app ends: running downloads stop, a password still being
    // hashed is waited for, and the preferences are written. With
    // process_ending, a message about a failed write waits for the user
    // before this returns (nothing else is left to show it).
    void end(bool process_ending);
    bool ended() const { return ended_; }
    // Its last window closed: it is ready to end.
    sigc::signal<void()>& signal_last_window_closed() { return last_window_closed_; }

  private:
    // WindowHost: what the page windows ask besides the commands.
    WebView* popup_for(WebView& opener, bool user_gesture) override;
    void open_outside(const std::string& uri) override;

    void on_about();
    void on_close_window();
    void on_help();
    void on_preferences();
    void on_block_popups();
    void on_version_file(const std::string& body);
    void on_preferences_saved(const PreferencesChange& change);
    void on_password_record_made(std::string record);

    // A view of its own loading the launch name's address.
    std::unique_ptr<WebView> new_page();
    void start_update_check();
    void show_preferences(const std::string& typed_password);
    void read_preferences();
    void write_preferences(bool wait_for_message);
    void commit_preferences();
    void report_write_failure(bool wait);
    // The main window, built hidden (and loading its address) on first use.
    MainWindow& main_window();
    // The launch name's web session, made on first use.
    WebSession& web_session();
    // Keeps a dialog or window of its own kind while it is on screen, in
    // front of the main window.
    template <typename W>
    W& keep_in_front(std::unique_ptr<W> window, W*& slot);

    Gtk::Application& application_;
    const Platform& platform_;
    Pictures& pictures_;
    std::string launch_name_;
    LaunchSettings settings_;
    PreferencesStore store_;
    bool read_failed_ = false;
    bool popups_blocked_ = false;
    // Before the windows, whose pages use it until they go.
    std::unique_ptr<WebSession> web_session_;
    std::unique_ptr<WebView> starting_page_;  // until the main window takes it
    ShownWindows windows_;
    MainWindow* main_window_ = nullptr;
    PreferencesDialog* preferences_dialog_ = nullptr;
    PasswordDialog* password_dialog_ = nullptr;
    MessageBox* update_question_ = nullptr;
    AboutWindow* about_window_ = nullptr;
    std::unique_ptr<UpdateCheck> update_check_;
    std::map<std::string, std::function<void()>, std::less<>> actions_;
    sigc::signal<void()> last_window_closed_;
    sigc::signal<void(Capture)> capture_changed_;
    int saves_in_progress_ = 0;
    bool ended_ = false;
};

}  // namespace vantor
