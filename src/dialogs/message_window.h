// The program's message dialog: its icon, one text and "OK", with "Cancel"
// hidden until a caller asks a question. The buttons answer through the
// application's msgOK: 1 for OK, 0 for Cancel; the close box answers nothing.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "dialogs/fixed_dialog.h"
#include "dialogs/pictures.h"

namespace vantor {

class App;

class MessageWindow : public FixedDialog {
  public:
    explicit MessageWindow(App& app);

    // Controls, in focus order.
    PictureView Canvas1;
    Gtk::Label StaticText1;
    Gtk::Button PushButton1{"OK"};
    Gtk::Button PushButton2{"Cancel"};

  private:
    void PushButton1_Action();
    void PushButton2_Action();

    App& app_;
};

}  // namespace vantor
