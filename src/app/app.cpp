#include "app/app.h"

#include <glibmm/main.h>
#include <glibmm/miscutils.h>
#include <gtkmm/messagedialog.h>

#include "app/appearance.h"
#include "app/launch_name.h"
#include "browser/main_window.h"
#include "browser/web_view.h"
#include "settings/pref_lines.h"

namespace vantor {

Glib::RefPtr<App> App::create(Platform platform) {
    return Glib::RefPtr<App>(new App(std::move(platform)));
}

App::App(Platform platform)
    : Gtk::Application(Glib::ustring(), Gio::APPLICATION_NON_UNIQUE),
      platform_(std::move(platform)) {
    signal_shutdown().connect(sigc::mem_fun(*this, &App::on_shutdown));
}

App::~App() = default;

void App::on_activate() {
    Gtk::Application::on_activate();
    Event_Open();
}

void App::on_shutdown() {
    quitting_ = true;
    Event_Close();
}

void App::Event_Open() {
    follow_desktop_appearance();
    theApp = launch_name(platform_.executable_path);
    theURL = theApp;
    store_ = PrefsStore(Glib::build_filename(platform_.prefs_dir, prefs_file_name(theApp)));
    Preferences(Mode::Read);

    window1().show();
    if (read_failed_)
        report_write_failure(false);
}

void App::Event_Close() {
    Preferences(Mode::Write);
}

MainWindow& App::window1() {
    if (!window1_) {
        window1_ = std::make_unique<MainWindow>(*this, web_context());
        add_window(*window1_);
        window1_->signal_hide().connect(sigc::mem_fun(*this, &App::on_main_window_hidden));
        window1_->open();
    }
    return *window1_;
}

void App::on_main_window_hidden() {
    // The window is gone for the user; its object goes once its signal has
    // returned. The next reference builds a new one.
    closed_windows_.push_back(std::move(window1_));
    Glib::signal_idle().connect_once([this] { closed_windows_.clear(); });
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
    if (!store_.write(join_lines(prefs)))
        report_write_failure(quitting_);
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
    if (window1_)
        dialog->set_transient_for(*window1_);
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
    dialog->show();
}

}  // namespace vantor
