// The application object: the start-up sequence (launch name, preferences,
// main window, update check), the commands of the menus, the windows it owns,
// and the last write of the preferences at quit.
#pragma once

#include <gtkmm/application.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/pictures.h"
#include "launch_settings.h"
#include "system/platform.h"
#include "system/preferences_store.h"
#include "windows/window_host.h"

namespace vantor {

class AboutWindow;
class Downloads;
class MainWindow;
class MessageBox;
class PasswordDialog;
class PermissionPolicy;
class PopupWindow;
class PreferencesDialog;
struct PreferencesChange;
class UpdateCheck;
class WebContext;
class WebNotifications;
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
    // first; then the application registers, builds its window and shows it.
    int run();

  protected:
    explicit App(Platform platform);
    void on_activate() override;

  private:
    // WindowHost: what the page windows ask of the application.
    bool handles(std::string_view action) const override;
    void carry_out(const std::string& action) override;
    WebView* popup_for(WebView& opener, bool user_gesture) override;
    PermissionPolicy& permission_policy() override;
    WebNotifications& web_notifications() override;
    void open_outside(const std::string& uri) override;
    Downloads& downloads() override;

    void on_shutdown();
    void on_about();
    void on_close_window();
    void on_help();
    void on_preferences();
    void on_block_popups();
    void on_version_file(const std::string& body);
    void on_preferences_saved(const PreferencesChange& change);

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
    WebContext& web_context();
    // Keeps a window for as long as it is on screen: once hidden it is
    // destroyed, and the next use builds a new one.
    template <typename W>
    W& keep_while_shown(std::unique_ptr<W>& slot, std::unique_ptr<W> window);

    Platform platform_;
    std::string launch_name_;
    LaunchSettings settings_;
    PreferencesStore store_;
    bool read_failed_ = false;
    bool popups_blocked_ = false;
    std::unique_ptr<WebContext> web_context_;
    std::unique_ptr<WebView> starting_page_;  // until the main window takes it
    // Before the windows, whose pages use them until they go.
    std::unique_ptr<PermissionPolicy> permission_policy_;
    std::unique_ptr<WebNotifications> web_notifications_;
    std::unique_ptr<Downloads> downloads_;  // of the web context's pages
    std::unique_ptr<MainWindow> main_window_;
    std::unique_ptr<PreferencesDialog> preferences_dialog_;
    std::unique_ptr<PasswordDialog> password_dialog_;
    std::unique_ptr<MessageBox> update_question_;
    std::unique_ptr<AboutWindow> about_window_;
    std::vector<std::unique_ptr<PopupWindow>> popups_;
    std::vector<std::unique_ptr<Gtk::Window>> closed_windows_;
    std::unique_ptr<UpdateCheck> update_check_;
    Pictures pictures_;
    std::map<std::string, std::function<void()>, std::less<>> actions_;
    int saves_in_progress_ = 0;
    bool quitting_ = false;
};

}  // namespace vantor
