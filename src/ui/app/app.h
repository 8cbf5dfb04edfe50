// The application object: the start-up sequence (launch name, preferences,
// main window, update check), the commands of the menus, the windows it owns,
// and the last write of the preferences at quit. The pages' web session is
// an object of its own (web/web_session.h), which the application makes and
// hands to its windows.
#pragma once

#include <gtkmm/application.h>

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

class App : public Gtk::Application, private WindowHost {
  public:
    static Glib::RefPtr<App> create(Platform platform);
    ~App() override;

    const Platform& platform() const { return platform_; }
    // The name this copy was started under; empty before the start.
    const std::string& launch_name() const { return launch_name_; }
    // The settings of the launch name as they stand now.
    const LaunchSettings& settings() const { return settings_; }
    bool popups_blocked() const { return popups_blocked_; }
    // How often the pictures were read from disk.
    int picture_loads() const { return pictures_.loads(); }

    // Opens the maker's download page in the system's browser.
    void open_download_page();

    // Runs the program until its last window closes. The page is asked for
    // first; then the application starts up, builds its window and shows it.
    int run();

  protected:
    explicit App(Platform platform);
    void on_activate() override;

  private:
    // WindowHost: what the page windows ask of the application.
    bool handles(std::string_view action) const override;
    void carry_out(const std::string& action) override;
    WebView* popup_for(WebView& opener, bool user_gesture) override;
    void open_outside(const std::string& uri) override;

    void on_shutdown();
    void on_about();
    void on_close_window();
    void on_help();
    void on_preferences();
    void on_block_popups();
    void on_version_file(const std::string& body);
    void on_preferences_saved(const PreferencesChange& change);
    void on_password_record_made(std::string record);

    // Reads the launch name's settings and starts loading its address, in a
    // view the main window takes when it is built.
    void start_page();
    // A view of its own loading the launch name's address.
    std::unique_ptr<WebView> new_page();
    void start_update_check();
    void show_preferences(const std::string& typed_password);
    void read_preferences();
    void write_preferences();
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

    Platform platform_;
    std::string launch_name_;
    LaunchSettings settings_;
    PreferencesStore store_;
    bool read_failed_ = false;
    bool popups_blocked_ = false;
    // Before the windows, whose pages use it until they go.
    std::unique_ptr<WebSession> web_session_;
    std::unique_ptr<WebView> starting_page_;  // until the main window takes it
    ShownWindows windows_{*this};
    MainWindow* main_window_ = nullptr;
    PreferencesDialog* preferences_dialog_ = nullptr;
    PasswordDialog* password_dialog_ = nullptr;
    MessageBox* update_question_ = nullptr;
    AboutWindow* about_window_ = nullptr;
    std::unique_ptr<UpdateCheck> update_check_;
    Pictures pictures_;
    std::map<std::string, std::function<void()>, std::less<>> actions_;
    int saves_in_progress_ = 0;
    bool quitting_ = false;
};

}  // namespace vantor
