// The application object: the state all windows share, the start-up sequence
// (launch name, preferences, main window) and the last write at quit.
#pragma once

#include <gtkmm/application.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/platform.h"
#include "dialogs/pictures.h"
#include "settings/prefs_store.h"
#include "settings/window_record.h"

namespace vantor {

class MainWindow;
class MessageWindow;
class PasswordWindow;
class PopupWindow;
class PrefsWindow;
class SplashWindow;
class UpdateCheck;
class WebContext;
class WebView;

// Direction of Preferences and winpos.
enum class Mode { Read, Write };

inline constexpr const char* kPrefsWriteFailed = "Preferencesfile could not be written.";

class App : public Gtk::Application {
  public:
    static Glib::RefPtr<App> create(Platform platform);
    ~App() override;

    // Shared state of the run.
    std::int64_t msgOK = 0;          // the message dialog's answer: 1 for OK
    bool passOK = false;             // the password prompt's verdict
    std::string passTyped;           // the password just accepted at the gate, for one opening
    std::vector<std::string> prefs;  // the preferences file's lines
    std::string theApp;              // the launch name
    std::string thePASS;             // the stored password record; empty: no password
    std::string theURL;              // the address the main window shows
    bool wblock = false;             // pop-up windows blocked
    WinCoords wincoords;             // the main window's left, top, width, height
    bool wopen = false;              // the main window has opened

    const Platform& platform() const { return platform_; }

    // The main window, built hidden (and loading its address) on first use.
    MainWindow& window1();
    // The main window if one exists.
    MainWindow* window1_if_open() const { return window1_.get(); }
    // The Preferences dialog, built and shown on first use.
    PrefsWindow& prefsWin();
    PrefsWindow* prefsWin_if_open() const { return prefs_win_.get(); }
    // The password prompt, built on first use.
    PasswordWindow& passWin();
    PasswordWindow* passWin_if_open() const { return pass_win_.get(); }
    // The message dialog, built on first use with a fresh layout.
    MessageWindow& Message();
    MessageWindow* Message_if_open() const { return message_.get(); }
    // The About window, built and shown on first use.
    SplashWindow& Splash();
    SplashWindow* Splash_if_open() const { return splash_.get(); }

    // The program's pictures, read on first use.
    PictureRef vntr064() { return pictures_.vntr064(); }
    PictureRef vntr152() { return pictures_.vntr152(); }
    const Pictures& pictures() const { return pictures_; }

    // A page asks for a new window: a pop-up window sharing its session, or
    // nullptr (refused) while pop-ups are blocked and no click of the user's
    // led to it.
    WebView* open_popup(WebView& opener, bool user_gesture);

    // Opens the maker's download page in the system's browser.
    void open_download_page();

    // Menu commands the application carries out, by item name.
    bool handles(std::string_view name) const;
    void menu_command(const std::string& name);

    // Stores what the Preferences dialog saved: the address, and a new password
    // when it was changed (empty: none). Writes the file and shows the address.
    void save_preferences(std::string url, std::optional<std::string> new_password);

    // Titles the main window with the address and shows it there.
    void toonURL();

    // Reads the preferences of the launch name, or writes them back.
    void Preferences(Mode mode);
    // Moves the window geometry between wincoords and the list of lines.
    void winpos(Mode mode);

  protected:
    explicit App(Platform platform);
    void on_activate() override;

  private:
    void Event_Open();
    void Event_Close();
    bool EditAboutVantor_Action();
    bool FileClose_Action();
    bool HelpHelp_Action();
    bool menuPrefs_Action();
    bool ToolsBlockpopupwindows_Action();
    void show_check_mark();
    void start_update_check();
    void on_version_file(const std::string& body);
    void commit_preferences();
    void on_shutdown();
    // Keeps a window for as long as it is on screen: once hidden it is
    // destroyed, and the next reference builds a new one.
    template <typename W>
    W& single(std::unique_ptr<W>& slot, const std::function<std::unique_ptr<W>()>& make);
    void report_write_failure(bool wait);
    WebContext& web_context();

    Platform platform_;
    PrefsStore store_;
    std::unique_ptr<WebContext> web_context_;
    std::unique_ptr<MainWindow> window1_;
    std::unique_ptr<PrefsWindow> prefs_win_;
    std::unique_ptr<PasswordWindow> pass_win_;
    std::unique_ptr<MessageWindow> message_;
    std::unique_ptr<SplashWindow> splash_;
    std::vector<std::unique_ptr<PopupWindow>> popups_;
    std::vector<std::unique_ptr<Gtk::Window>> closed_windows_;
    std::unique_ptr<UpdateCheck> update_check_;
    Pictures pictures_;
    std::map<std::string, std::function<bool()>, std::less<>> handlers_;
    int saves_in_progress_ = 0;
    bool read_failed_ = false;
    bool quitting_ = false;
    bool syncing_check_mark_ = false;
};

}  // namespace vantor
