// The program's message box: its icon, one text and "OK", or "OK" and "Cancel"
// when it asks a question. It answers once, through signal_answered(), when it
// closes.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <sigc++/signal.h>

#include <string>

#include "dialogs/fixed_dialog.h"
#include "dialogs/pictures.h"

namespace vantor {

class MessageBox : public FixedDialog {
  public:
    enum class Buttons { Ok, OkCancel };
    // Closed: the close box (or Escape) shut it without an answer.
    enum class Answer { Ok, Cancel, Closed };

    MessageBox(PictureRef icon, const std::string& text, Buttons buttons);

    sigc::signal<void(Answer)>& signal_answered() { return answered_; }

  protected:
    void on_hide() override;

  private:
    void answer(Answer answer);

    // In focus order.
    PictureView icon_;
    Gtk::Label text_;
    Gtk::Button ok_button_{"OK"};
    Gtk::Button cancel_button_{"Cancel"};
    sigc::signal<void(Answer)> answered_;
    bool answered_once_ = false;
};

}  // namespace vantor
