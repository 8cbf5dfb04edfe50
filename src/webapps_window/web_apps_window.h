// The Web Apps window: every web app made here with its icon, name and
// address, and the commands that make and change them (Add, Import, Open,
// Edit, Export, Remove). It reads and writes through web_apps.h, as
// vantor-webapp does, on a worker thread, and follows the folders that
// command writes, so a change made meanwhile from a terminal shows at once.
// Every command has a button with a mnemonic and a shortcut; the list is
// read by screen readers row by row, the name first.
#pragma once

#include <gtkmm/actionbar.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/headerbar.h>
#include <gtkmm/infobar.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stack.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "folder_watch.h"
#include "web_apps.h"

namespace vantor {

class WebAppDialog;
struct WebAppChoice;

// A web app as the list shows it: what the store says, and its icon.
struct ListedWebApp {
    WebAppSummary summary;
    Glib::RefPtr<Gdk::Pixbuf> icon;
};

class WebAppsWindow : public Gtk::ApplicationWindow {
  public:
    explicit WebAppsWindow(WebAppPlaces places);
    ~WebAppsWindow() override;

    // The shortcuts of the window's commands, for the application to set.
    static const std::vector<std::pair<const char*, const char*>>& shortcuts();

  private:
    // Reads the list again on a worker thread.
    void reload();
    void show_list(std::vector<ListedWebApp> web_apps);
    void on_selection_changed();
    const ListedWebApp* selected() const;
    // Runs an operation of the store on a worker thread; the application
    // stays while it runs, even when the window closes.
    void run(std::function<Outcome()> operation, std::function<void(Outcome)> done);
    void tell(const std::string& text, bool problem);

    void on_add();
    void on_import();
    void on_open();
    void on_edit();
    void on_export();
    void on_remove();
    void on_chosen(const WebAppChoice& choice, const std::optional<std::string>& editing);
    void import_file(const std::string& path, bool replace);
    void show_dialog(std::unique_ptr<Gtk::Window> dialog);

    WebAppPlaces places_;
    Gtk::HeaderBar header_;
    Gtk::Button add_button_{"_Add…", true};
    Gtk::Button import_button_{"_Import…", true};
    Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
    Gtk::InfoBar notice_;
    Gtk::Label notice_text_;
    // The list, or the words that say it is empty (a list's placeholder is
    // not read by screen readers).
    Gtk::Stack pages_;
    Gtk::ScrolledWindow scroller_;
    Gtk::ListBox list_;
    Gtk::Label empty_text_;
    Gtk::ActionBar actions_;
    Gtk::Button open_button_{"_Open", true};
    Gtk::Button edit_button_{"_Edit…", true};
    Gtk::Button export_button_{"E_xport…", true};
    Gtk::Button remove_button_{"_Remove…", true};

    std::vector<ListedWebApp> web_apps_;
    Glib::RefPtr<Gdk::Pixbuf> default_icon_;
    std::unique_ptr<FolderWatch> watch_;
    // The dialog or question on screen, one at a time.
    std::unique_ptr<Gtk::Window> dialog_;
    WebAppDialog* web_app_dialog_ = nullptr;
    int reloads_ = 0;  // the reload whose answer is awaited
    bool first_listing_ = true;
    std::string select_next_;  // the web app just made or changed
};

}  // namespace vantor
