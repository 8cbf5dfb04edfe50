// The bar above the page that asks the user about a site's permission request
// (the questions of the view's PermissionPrompt): the question in plain words,
// Deny and Allow, and a close button that answers nothing. Its buttons are
// reached by keyboard (Alt+A, Alt+D, Tab, and Escape for the close button) and
// named for screen readers, which read the question as the bar's name. Once
// nothing is left to ask it hides, and a button of it that had the keyboard
// gives it back to the page.
#pragma once

#include <gtkmm/infobar.h>
#include <gtkmm/label.h>
#include <sigc++/signal.h>

#include <string>

#include "web/permission_prompt.h"

namespace vantor {

class PermissionBar : public Gtk::InfoBar {
  public:
    // Hidden until the prompt has a question; showing the window's widgets
    // does not show it. page is where the keyboard goes back to.
    PermissionBar(PermissionPrompt& prompt, Gtk::Widget& page);

    // The question on show; empty while the bar is hidden.
    const std::string& question() const { return question_; }

  protected:
    void on_response(int response) override;
    void on_hide() override;

  private:
    void on_question_changed();
    // Shows the bar with the question, or a new question in it.
    void ask(const std::string& question);

    PermissionPrompt& prompt_;
    Gtk::Widget& page_;
    Gtk::Label text_;
    std::string question_;
};

}  // namespace vantor
