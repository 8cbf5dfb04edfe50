// The password prompt that guards the Preferences dialog while a password is
// set. It answers once, through signal_answered(), when it closes: with the
// typed password when it matched the stored record, with nothing for a wrong
// password, Cancel or the close box.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <sigc++/signal.h>

#include <optional>
#include <string>

#include "dialogs/fixed_dialog.h"

namespace vantor {

class PasswordDialog : public FixedDialog {
  public:
    explicit PasswordDialog(std::string password_record);
    ~PasswordDialog() override;

    sigc::signal<void(std::optional<std::string>)>& signal_answered() { return answered_; }

  protected:
    void on_hide() override;

  private:
    void on_ok_button_clicked();
    void answer(std::optional<std::string> password);

    std::string password_record_;
    // In focus order.
    Gtk::Label explanation_{
        "The preferences pane is blocked by a password. To access the preferences pane, "
        "please enter the correct password."};
    Gtk::Label password_label_{"Password"};
    Gtk::Entry password_entry_;
    Gtk::Button ok_button_{"OK"};
    Gtk::Button cancel_button_{"Cancel"};
    sigc::signal<void(std::optional<std::string>)> answered_;
    bool answered_once_ = false;
};

}  // namespace vantor
