// The password prompt that guards the Preferences dialog while a password is
// set. It answers through the application's passOK and passTyped.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <memory>

#include "dialogs/fixed_dialog.h"

namespace vantor {

class App;

class PasswordWindow : public FixedDialog {
  public:
    explicit PasswordWindow(App& app);
    ~PasswordWindow() override;

    // Controls, in focus order.
    Gtk::Label StaticText1{
        "The preferences pane is blocked by a password. To access the preferences pane, "
        "please enter the correct password."};
    Gtk::Label StaticText2{"Password"};
    Gtk::Entry editPassPass;
    Gtk::Button PushButton1{"OK"};
    Gtk::Button PushButton2{"Cancel"};

  private:
    void PushButton1_Action();
    void PushButton2_Action();

    App& app_;
    // Lets a password check that finishes after the prompt is gone find that out.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vantor
