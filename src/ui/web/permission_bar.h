// The bar above the page that asks the user about a site's permission request:
// the question in plain words, Deny and Allow, and a close button that answers
// nothing. Its buttons are reached by keyboard (Alt+A, Alt+D, Tab, and Escape
// for the close button) and named for screen readers, which read the question
// as the bar's name.
#pragma once

#include <gtkmm/infobar.h>
#include <gtkmm/label.h>
#include <sigc++/signal.h>

#include <string>

namespace vantor {

class PermissionBar : public Gtk::InfoBar {
  public:
    enum class Choice { Allow, Deny, Dismiss };

    // Hidden until asked; showing the window's widgets does not show it.
    PermissionBar();

    // Shows the bar with the question, or a new question in it.
    void ask(const std::string& question);
    // The question on show; empty while the bar is hidden.
    const std::string& question() const { return question_; }

    // The user chose. The bar stays until asked again or hidden.
    sigc::signal<void(Choice)>& signal_chosen() { return chosen_; }

  protected:
    void on_response(int response) override;
    void on_hide() override;

  private:
    Gtk::Label text_;
    std::string question_;
    sigc::signal<void(Choice)> chosen_;
};

}  // namespace vantor
