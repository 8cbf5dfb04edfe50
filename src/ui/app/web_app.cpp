#include "app/web_app.h"

#include <glibmm/main.h>
#include <glibmm/miscutils.h>
#include <gtkmm/messagedialog.h>

#include "address.h"
#include "background.h"
#include "dialogs/about_window.h"
#include "dialogs/message_box.h"
#include "dialogs/password_dialog.h"
#include "dialogs/preferences_dialog.h"
#include "launch_name.h"
#include "password_record.h"
#include "system/config.h"
#include "system/desktop_identity.h"
#include "system/display.h"
#include "system/update_check.h"
#include "version_text.h"
#include "web/capture_watch.h"
#include "web/downloads.h"
#include "web/web_session.h"
#include "web/web_view.h"
#include "windows/main_window.h"
#include "windows/popup_window.h"

namespace vantor {

WebApp::WebApp(Gtk::Application& application, const Platform& platform, Pictures& pictures,
               const std::string& executable_path)
    : application_(application),
      platform_(platform),
      pictures_(pictures),
      launch_name_(vantor::launch_name(executable_path)),
      windows_(application,
               [this](Gtk::Window& window) { show_as_launch_name(window, launch_name_); }) {
    actions_ = {
        {"about", [this] { on_about(); }},
        {"block-popups", [this] { on_block_popups(); }},
        {"close-window", [this] { on_close_window(); }},
        {"help", [this] { on_help(); }},
        {"preferences", [this] { on_preferences(); }},
    };
    windows_.signal_emptied().connect([this] { last_window_closed_.emit(); });
}

WebApp::~WebApp() = default;

void WebApp::start() {
    store_ = PreferencesStore(LaunchFiles(platform_.places, launch_name_).preferences);
    read_preferences();
    starting_page_ = new_page();
}

std::unique_ptr<WebView> WebApp::new_page() {
    auto view = web_session().new_view();
    view->show_address(settings_.address, launch_name_);
    return view;
}

void WebApp::show(const std::string& startup_id) {
    auto& window = main_window();
    if (!startup_id.empty()) window.set_startup_id(startup_id);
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

void WebApp::end(bool process_ending) {
    if (ended_) return;
    ended_ = true;
    // Running downloads stop and their partial files go; nothing waits for them.
    if (web_session_) web_session_->downloads().cancel_all();
    // The web app ends now, whatever the version check is waiting for.
    update_check_.reset();
    // A save whose password is still being hashed finishes first: it is the
    // user's last change and must reach the file. Not once the display has
    // gone: the toolkit ends the process from inside the main loop, which
    // cannot run again.
    while (saves_in_progress_ > 0 && !display_ended())
        g_main_context_iteration(nullptr, true);
    write_preferences(process_ending);
}

bool WebApp::handles(std::string_view action) const {
    return actions_.count(action) > 0;
}

void WebApp::carry_out(const std::string& action) {
    if (const auto found = actions_.find(action); found != actions_.end()) found->second();
}

template <typename W>
W& WebApp::keep_in_front(std::unique_ptr<W> window, W*& slot) {
    auto& kept = windows_.keep(std::move(window), slot);
    if (main_window_ != nullptr) kept.set_transient_for(*main_window_);
    return kept;
}

MainWindow& WebApp::main_window() {
    if (main_window_ == nullptr) {
        // The page is asked for before the window around it is built: the
        // web process starts up while the menus and the window take shape.
        auto view = starting_page_ ? std::move(starting_page_) : new_page();
        auto& window = windows_.keep(std::make_unique<MainWindow>(static_cast<WindowHost&>(*this),
                                                                  web_session(), std::move(view)),
                                     main_window_);
        window.take_address(settings_.address);
        window.place(settings_.window);
        window.signal_resized().connect(
            [this](const WindowGeometry& geometry) { settings_.window = geometry; });
        // A main window built again shows the switch as it stands.
        window.menu_bar().show_checked("block-popups", popups_blocked_);
    }
    return *main_window_;
}

WebSession& WebApp::web_session() {
    if (!web_session_) {
        web_session_ = std::make_unique<WebSession>(LaunchFiles(platform_.places, launch_name_),
                                                    platform_.places.download_dir, launch_name_,
                                                    platform_.resource_dir, platform_.open_uri);
        web_session_->capture().signal_changed().connect(
            [this](const Capture& capture) { capture_changed_.emit(capture); });
    }
    return *web_session_;
}

Capture WebApp::capture() const {
    return web_session_ ? web_session_->capture().now() : Capture{};
}

void WebApp::open_outside(const std::string& uri) {
    platform_.open_uri(uri);
}

WebView* WebApp::popup_for(WebView& opener, bool user_gesture) {
    if (popups_blocked_ && !user_gesture) return nullptr;
    auto& popup = windows_.keep(
        std::make_unique<PopupWindow>(static_cast<WindowHost&>(*this), web_session(), opener));
    return &popup.view();
}

void WebApp::start_update_check() {
    if (update_check_) return;  // once per run
    update_check_ = std::make_unique<UpdateCheck>(
        platform_.update_site, [this](std::string body) { on_version_file(body); });
}

void WebApp::on_version_file(const std::string& body) {
    const auto remote = remote_version_text(body);
    if (!is_newer_version(remote, kShortVersion)) return;
    auto& question = keep_in_front(
        std::make_unique<MessageBox>(pictures_.message_icon(), update_question(remote),
                                     MessageBox::Buttons::OkCancel),
        update_question_);
    question.signal_answered().connect([this](MessageBox::Answer answer) {
        if (answer == MessageBox::Answer::Ok) open_download_page();
    });
    question.show_modal();
}

void WebApp::open_download_page() {
    platform_.open_uri(platform_.update_site + std::string(kDownloadPagePath));
}

void WebApp::on_about() {
    if (about_window_ == nullptr) {
        auto& about =
            keep_in_front(std::make_unique<AboutWindow>(pictures_.about_picture()), about_window_);
        about.signal_website_clicked().connect(sigc::mem_fun(*this, &WebApp::open_download_page));
        about.show();
    }
    about_window_->present();
}

void WebApp::on_help() {
    platform_.open_uri(file_address(Glib::build_filename(platform_.resource_dir, "vantor.html")));
}

void WebApp::on_close_window() {
    // Closes the frontmost visible page window of this web app, never a dialog.
    for (auto* window : application_.get_windows()) {
        if (dynamic_cast<DocumentWindow*>(window) != nullptr && window->get_visible() &&
            owns(*window)) {
            window->close();
            break;
        }
    }
    if (windows_.empty() && !ended_) last_window_closed_.emit();
}

void WebApp::on_preferences() {
    if (password_dialog_ != nullptr) {  // the prompt is up already, waiting for its answer
        password_dialog_->present();
        return;
    }
    if (settings_.password_record.empty()) {
        show_preferences("");
        return;
    }
    auto& prompt = keep_in_front(std::make_unique<PasswordDialog>(settings_.password_record),
                                 password_dialog_);
    prompt.signal_answered().connect([this](std::optional<std::string> password) {
        if (password) show_preferences(*password);
    });
    prompt.show_modal();
}

void WebApp::show_preferences(const std::string& typed_password) {
    if (preferences_dialog_ == nullptr) {
        auto& dialog =
            keep_in_front(std::make_unique<PreferencesDialog>(settings_.address, typed_password),
                          preferences_dialog_);
        dialog.signal_saved().connect(sigc::mem_fun(*this, &WebApp::on_preferences_saved));
        dialog.show();
    }
    preferences_dialog_->present();
}

void WebApp::on_block_popups() {
    popups_blocked_ = !popups_blocked_;
    if (main_window_ != nullptr)
        main_window_->menu_bar().show_checked("block-popups", popups_blocked_);
}

void WebApp::on_preferences_saved(const PreferencesChange& change) {
    settings_.address = change.address;
    if (!change.new_password || change.new_password->empty()) {
        if (change.new_password) settings_.password_record.clear();
        commit_preferences();
        return;
    }
    // Hashing takes a noticeable moment: it runs aside, and the new address
    // and password are written and shown together once it is done.
    ++saves_in_progress_;
    run_in_background<std::string>(
        [password = *change.new_password] { return make_password_record(password); },
        sigc::mem_fun(*this, &WebApp::on_password_record_made));
}

void WebApp::on_password_record_made(std::string record) {
    --saves_in_progress_;
    settings_.password_record = std::move(record);
    // A web app that is ending writes the record with its other settings.
    if (!ended_) commit_preferences();
}

void WebApp::commit_preferences() {
    write_preferences(false);
    // After the main window was closed while the dialog stayed open, the
    // address comes back in a new main window, which loads it as it is built.
    const bool was_open = main_window_ != nullptr;
    auto& window = main_window();
    if (was_open) window.show_address(settings_.address, launch_name_);
    window.show();
}

void WebApp::read_preferences() {
    const auto file = store_.read();
    read_failed_ = !file.ok;
    settings_ = LaunchSettings::read(file.text, launch_name_);
}

void WebApp::write_preferences(bool wait_for_message) {
    if (!store_.write(settings_.write(launch_name_))) report_write_failure(wait_for_message);
}

void WebApp::report_write_failure(bool wait) {
    if (display_ended()) {
        // No window can show it any more.
        g_warning("%s (%s)", kPreferencesWriteFailed, store_.path().c_str());
        return;
    }
    auto* dialog = new Gtk::MessageDialog(kPreferencesWriteFailed, false, Gtk::MESSAGE_WARNING,
                                          Gtk::BUTTONS_OK, true);
    show_as_launch_name(*dialog, launch_name_);
    if (main_window_ != nullptr) dialog->set_transient_for(*main_window_);
    if (wait) {
        // The program is ending: nothing else is on screen and its main loop
        // is ending, so the message runs a loop of its own until the user has
        // read it.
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
