// The Preferences dialog: the address the main window shows and the password
// that locks this dialog. Saving a change stores both, writes the preferences
// file at once and shows the new address.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include "dialogs/fixed_dialog.h"

namespace vantor {

class App;

class PrefsWindow : public FixedDialog {
  public:
    explicit PrefsWindow(App& app);
    ~PrefsWindow() override;

    // Controls, in focus order.
    Gtk::Label StaticText1{"URL to load"};
    Gtk::Entry EditURL;
    Gtk::Button btnSavePrefs{"Save"};
    Gtk::Button btnCancelPrefs{"Cancel"};
    Gtk::Label StaticText2{"Password"};
    Gtk::Entry EditPASS;

  private:
    void Event_Open();
    void btnSavePrefs_Action();
    void btnCancelPrefs_Action();

    App& app_;
    Glib::ustring initial_password_;  // what EditPASS was given at opening
};

}  // namespace vantor
