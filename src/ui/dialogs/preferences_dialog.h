// The Preferences dialog: the address the main window shows and the password
// that locks this dialog. Save reports a change through signal_saved() and
// closes; Cancel, the close box and a Save that changes nothing only close.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <sigc++/signal.h>

#include <optional>
#include <string>

#include "dialogs/fixed_dialog.h"

namespace vantor {

struct PreferencesChange {
    std::string address;  // as typed
    // Set when the password field was changed: the new password, trimmed;
    // empty to remove the password.
    std::optional<std::string> new_password;
};

class PreferencesDialog : public FixedDialog {
  public:
    // The address shown, and the password just typed at the prompt (empty
    // when none was asked), which fills the password field.
    PreferencesDialog(const std::string& address, const std::string& typed_password);

    sigc::signal<void(PreferencesChange)>& signal_saved() { return saved_; }

  private:
    void on_save_button_clicked();

    std::string initial_address_;
    std::string initial_password_;
    // In focus order.
    Gtk::Label address_label_{"URL to load"};
    Gtk::Entry address_entry_;
    Gtk::Button save_button_{"Save"};
    Gtk::Button cancel_button_{"Cancel"};
    Gtk::Label password_label_{"Password"};
    Gtk::Entry password_entry_;
    sigc::signal<void(PreferencesChange)> saved_;
};

}  // namespace vantor
