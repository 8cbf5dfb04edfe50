#include "app/app.h"

#include <glibmm/main.h>
#include <glibmm/miscutils.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/messagedialog.h>

#include "app/address.h"
#include "app/appearance.h"
#include "app/background.h"
#include "app/launch_name.h"
#include "app/update_check.h"
#include "app/version_text.h"
#include "browser/main_window.h"
#include "browser/popup_window.h"
#include "browser/web_view.h"
#include "config.h"
#include "dialogs/message_window.h"
#include "dialogs/splash_window.h"
#include "settings/password_record.h"
#include "settings/password_window.h"
#include "settings/pref_lines.h"
#include "settings/prefs_window.h"

namespace vantor {

Glib::RefPtr<App> App::create(Platform platform) {
    return Glib::RefPtr<App>(new App(std::move(platform)));
}

App::App(Platform platform)
    : Gtk::Application(Glib::ustring(), Gio::APPLICATION_NON_UNIQUE),
      platform_(std::move(platform)),
      pictures_(platform_.resource_dir) {
    signal_shutdown().connect(sigc::mem_fun(*this, &App::on_shutdown));
    handlers_ = {
        {"EditAboutVantor", [this] { return EditAboutVantor_Action(); }},
        {"FileClose", [this] { return FileClose_Action(); }},
        {"HelpHelp", [this] { return HelpHelp_Action(); }},
        {"menuPrefs", [this] { return menuPrefs_Action(); }},
        {"ToolsBlockpopupwindows", [this] { return ToolsBlockpopupwindows_Action(); }},
    };
}

App::~App() = default;

void App::on_activate() {
    Gtk::Application::on_activate();
    Event_Open();
}

void App::on_shutdown() {
    quitting_ = true;
    // The program ends now, whatever the version check is waiting for.
    update_check_.reset();
    // A save whose password is still being hashed finishes first: it is the
    // user's last change and must reach the file.
    while (saves_in_progress_ > 0)
        g_main_context_iteration(nullptr, true);
    Event_Close();
}

void App::Event_Open() {
    follow_desktop_appearance();
    // The application's commands work from every window of the program (the
    // About window in front, say), their shortcuts too.
    for (const auto& [name, handler] : handlers_) {
        add_action(name, [this, name = name] { menu_command(name); });
    }
    set_accels_for_action("app.FileClose", {"<Control>w"});
    set_accels_for_action("app.menuPrefs", {"<Control>comma"});
    theApp = launch_name(platform_.executable_path);
    theURL = theApp;
    store_ = PrefsStore(Glib::build_filename(platform_.prefs_dir, prefs_file_name(theApp)));
    Preferences(Mode::Read);

    auto& window = window1();
    window.show();
    if (read_failed_) report_write_failure(false);
    // The check waits until the window is on screen, so its page loads first.
    window.signal_map_event().connect(
        [this](GdkEventAny*) {
            start_update_check();
            return false;
        },
        true);
}

void App::start_update_check() {
    if (update_check_) return;  // once per run
    update_check_ = std::make_unique<UpdateCheck>(
        platform_.update_site, [this](std::string body) { on_version_file(body); });
}

void App::on_version_file(const std::string& body) {
    const auto remote = remote_version_text(body);
    if (!is_newer_version(remote, kShortVersion)) return;
    auto& message = Message();
    message.StaticText1.set_text(update_question(remote));
    message.PushButton2.set_visible(true);
    message.PushButton2.set_sensitive(true);
    message.ShowModal();
    if (msgOK == 1) open_download_page();
}

void App::open_download_page() {
    platform_.open_uri(platform_.update_site + std::string(kDownloadPagePath));
}

void App::Event_Close() {
    Preferences(Mode::Write);
}

template <typename W>
W& App::single(std::unique_ptr<W>& slot, const std::function<std::unique_ptr<W>()>& make) {
    if (!slot) {
        slot = make();
        add_window(*slot);
        slot->signal_hide().connect([this, &slot] {
            // Gone for the user; the object goes once its signal has returned.
            closed_windows_.push_back(std::move(slot));
            Glib::signal_idle().connect_once([this] { closed_windows_.clear(); });
        });
    }
    return *slot;
}

MainWindow& App::window1() {
    if (!window1_) {
        single<MainWindow>(window1_, [this] {
            return std::make_unique<MainWindow>(*this, web_context());
        }).open();
        show_check_mark();  // a main window built again shows the switch as it stands
    }
    return *window1_;
}

PrefsWindow& App::prefsWin() {
    if (!prefs_win_) {
        auto& dialog = single<PrefsWindow>(prefs_win_,
                                           [this] { return std::make_unique<PrefsWindow>(*this); });
        if (window1_) dialog.set_transient_for(*window1_);
        dialog.show();
    }
    return *prefs_win_;
}

MessageWindow& App::Message() {
    return single<MessageWindow>(message_, [this] {
        auto message = std::make_unique<MessageWindow>(*this);
        if (window1_) message->set_transient_for(*window1_);
        return message;
    });
}

SplashWindow& App::Splash() {
    if (!splash_) {
        auto& about =
            single<SplashWindow>(splash_, [this] { return std::make_unique<SplashWindow>(*this); });
        if (window1_) about.set_transient_for(*window1_);
        about.show();
    }
    return *splash_;
}

WebView* App::open_popup(WebView& opener, bool user_gesture) {
    if (wblock && !user_gesture) return nullptr;
    auto popup = std::make_unique<PopupWindow>(*this, opener);
    auto* window = popup.get();
    add_window(*window);
    window->signal_hide().connect([this, window] {
        for (auto& slot : popups_) {
            if (slot.get() == window) closed_windows_.push_back(std::move(slot));
        }
        std::erase(popups_, nullptr);
        Glib::signal_idle().connect_once([this] { closed_windows_.clear(); });
    });
    popups_.push_back(std::move(popup));
    return &window->view();
}

PasswordWindow& App::passWin() {
    return single<PasswordWindow>(pass_win_, [this] {
        auto prompt = std::make_unique<PasswordWindow>(*this);
        if (window1_) prompt->set_transient_for(*window1_);
        return prompt;
    });
}

bool App::handles(std::string_view name) const {
    return handlers_.count(name) > 0;
}

void App::menu_command(const std::string& name) {
    if (const auto found = handlers_.find(name); found != handlers_.end()) found->second();
}

bool App::EditAboutVantor_Action() {
    Splash().present();
    return true;
}

bool App::HelpHelp_Action() {
    platform_.open_uri(file_address(Glib::build_filename(platform_.resource_dir, "vantor.html")));
    return true;
}

bool App::FileClose_Action() {
    // Closes the frontmost visible document window, never a dialog.
    for (auto* window : get_windows()) {
        if (dynamic_cast<DocumentWindow*>(window) != nullptr && window->get_visible()) {
            window->close();
            break;
        }
    }
    if (get_windows().empty()) quit();
    return true;
}

bool App::menuPrefs_Action() {
    if (pass_win_) {  // the prompt is up already, waiting for its answer
        pass_win_->present();
        return true;
    }
    passOK = false;
    passTyped.clear();
    if (thePASS.empty()) {
        prefsWin().present();
    } else {
        passWin().ShowModal();
        if (passOK) prefsWin().present();
    }
    passTyped.clear();
    return true;
}

bool App::ToolsBlockpopupwindows_Action() {
    // Setting the check mark activates the item once more; that echo is ours.
    if (syncing_check_mark_) return true;
    wblock = !wblock;
    show_check_mark();
    return true;
}

void App::show_check_mark() {
    if (!window1_) return;
    if (auto* item = dynamic_cast<Gtk::CheckMenuItem*>(
            window1_->menu_bar().item("ToolsBlockpopupwindows"))) {
        syncing_check_mark_ = true;
        item->set_active(wblock);
        syncing_check_mark_ = false;
    }
}

void App::save_preferences(std::string url, std::optional<std::string> new_password) {
    theURL = std::move(url);
    if (!new_password || new_password->empty()) {
        if (new_password) thePASS.clear();
        commit_preferences();
        return;
    }
    // Hashing takes a noticeable moment: it runs aside, and the new address
    // and password are written and shown together once it is done.
    ++saves_in_progress_;
    run_in_background<std::string>(
        [password = std::move(*new_password)] { return make_password_record(password); },
        [this](std::string record) {
            --saves_in_progress_;
            thePASS = std::move(record);
            if (!quitting_) commit_preferences();
        });
}

void App::commit_preferences() {
    Preferences(Mode::Write);
    toonURL();
    // After the main window was closed while the dialog stayed open, the
    // address comes back in a new main window.
    window1().show();
}

WebContext& App::web_context() {
    if (!web_context_) {
        const auto folder = web_data_folder_name(theApp);
        web_context_ =
            std::make_unique<WebContext>(Glib::build_filename(platform_.data_dir, folder),
                                         Glib::build_filename(platform_.cache_dir, folder));
    }
    return *web_context_;
}

void App::toonURL() {
    auto& window = window1();
    window.set_title(theURL);
    window.URL().show_address(theURL, theApp);
}

void App::Preferences(Mode mode) {
    if (mode == Mode::Read) {
        const auto file = store_.read();
        read_failed_ = !file.ok;
        prefs = split_lines(file.text);
        read_records(prefs, theApp, theURL, thePASS);
        winpos(Mode::Read);
        return;
    }
    write_records(prefs, theApp, theURL, thePASS);
    winpos(Mode::Write);
    if (!store_.write(join_lines(prefs))) report_write_failure(quitting_);
}

void App::winpos(Mode mode) {
    if (mode == Mode::Read) {
        read_window_record(prefs, wincoords);
    } else {
        write_window_record(prefs, wincoords);
    }
}

void App::report_write_failure(bool wait) {
    auto* dialog = new Gtk::MessageDialog(kPrefsWriteFailed, false, Gtk::MESSAGE_WARNING,
                                          Gtk::BUTTONS_OK, true);
    if (window1_) dialog->set_transient_for(*window1_);
    if (wait) {
        // Nothing else is on screen (the program is quitting): wait for the user.
        dialog->run();
        delete dialog;
        return;
    }
    dialog->signal_response().connect([dialog](int) {
        dialog->hide();
        Glib::signal_idle().connect_once([dialog] { delete dialog; });
    });
    // Shown once the events already queued have run. The message is modal, and
    // while a modal window is up GTK drops a close asked of any other window:
    // the Preferences dialog, whose Save led here, would stay on screen.
    Glib::signal_idle().connect_once([dialog] { dialog->show(); });
}

}  // namespace vantor
