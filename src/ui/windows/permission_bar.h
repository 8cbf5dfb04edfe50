// The bar above the page that asks the user about a site's permission request
// (the questions of the view's PermissionPrompt): the question in plain words,
// Deny (Block for downloads) and Allow, and a close button that answers
// nothing. Only the user answers it, and only on purpose: for half a second
// after a question appears it ignores clicks and keys (a click meant for the
// page, or a double-click, lands on it otherwise), and it has no shortcut
// while the page has the keyboard, so keys typed into the page never answer
// it. F6 takes the keyboard to its buttons and back to the page; there
// Alt+A, Alt+D (Alt+B for Block), Tab, Return and Escape (the close button)
// answer. Its buttons are named for screen readers, which read the question
// as the bar's name. Once nothing is left to ask it hides, and a button of it
// that had the keyboard gives it back to the page.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/infobar.h>
#include <gtkmm/label.h>
#include <sigc++/signal.h>

#include <string>

#include "web/permission_prompt.h"

namespace vantor {

// How long a question stands before the bar takes an answer, in milliseconds,
// as browsers wait.
inline constexpr int kPermissionBarDelayMs = 500;

class PermissionBar : public Gtk::InfoBar {
  public:
    // Hidden until the prompt has a question; showing the window's widgets
    // does not show it. page is where the keyboard goes back to.
    PermissionBar(PermissionPrompt& prompt, Gtk::Widget& page);
    ~PermissionBar() override;

    // The question on show; empty while the bar is hidden.
    const std::string& question() const { return question_; }
    // Whether the question has stood long enough for an answer to count.
    bool takes_answers() const;

  protected:
    void on_response(int response) override;
    void on_map() override;
    void on_hide() override;
    void on_hierarchy_changed(Gtk::Widget* previous_toplevel) override;

  private:
    void on_question_changed();
    // Shows the bar with the question, or a new question in it.
    void ask(const std::string& question);
    // The question appears now: answers count only a moment later.
    void start_delay();
    // Whether the event that answers came too soon after the question.
    bool too_soon() const;
    bool on_window_key_press(GdkEventKey* event);
    // The keyboard moved: the buttons' shortcuts hold while it is in the bar.
    void on_focus_moved();
    void label_buttons();
    bool keyboard_in_bar() const;

    PermissionPrompt& prompt_;
    Gtk::Widget& page_;
    Gtk::Label text_;
    Gtk::Button* allow_ = nullptr;
    Gtk::Button* deny_ = nullptr;
    std::string question_;
    std::string refusal_ = "Deny";
    bool shortcuts_ = false;
    // When the question appeared: the X server's time where there is one
    // (the time input events carry), else the monotonic clock.
    guint32 asked_at_server_ = 0;
    gint64 asked_at_ = 0;
    sigc::connection key_press_;
    sigc::connection focus_moved_;
};

}  // namespace vantor
