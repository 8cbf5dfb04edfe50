/*
 * Asks for the preferences password and checks it away from the main loop against the stored
 * record, answering through the application's passOK and passTyped. Both buttons are held while
 * the check runs. The shared alive_ flag lets a verdict that arrives after the window is destroyed
 * be dropped.
 */
#include "settings/password_window.h"

#include "app/app.h"
#include "app/background.h"
#include "settings/password_record.h"

namespace vantor {

PasswordWindow::PasswordWindow(App& app) : FixedDialog("Password", 290, 168), app_(app) {
    StaticText1.set_line_wrap(true);
    StaticText1.set_xalign(0);
    StaticText1.set_yalign(0);
    StaticText1.set_max_width_chars(1);  // wrap to the laid-out width, not the text's
    StaticText2.set_xalign(0);
    editPassPass.set_visibility(false);
    editPassPass.set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
    editPassPass.set_activates_default(true);

    place(StaticText1, 20, 14, 266, 57);
    place(StaticText2, 20, 83, 68, 20);
    place(editPassPass, 100, 81, 170, 22);
    place(PushButton1, 190, 128, 80, 20);
    place(PushButton2, 20, 128, 80, 20);
    set_tab_order({&editPassPass, &PushButton1, &PushButton2});

    PushButton1.set_can_default(true);
    set_default(PushButton1);
    PushButton1.signal_clicked().connect(sigc::mem_fun(*this, &PasswordWindow::PushButton1_Action));
    PushButton2.signal_clicked().connect(sigc::mem_fun(*this, &PasswordWindow::PushButton2_Action));
    editPassPass.grab_focus();
}

// The pending callback keeps its own copy of the shared flag, so it sees this even after the
// window's memory is gone.
PasswordWindow::~PasswordWindow() {
    *alive_ = false;
}

void PasswordWindow::PushButton1_Action() {
    // Cleared first, so a prompt closed before the verdict leaves the answer false.
    app_.passOK = false;
    // The check takes a noticeable moment (PBKDF2): it runs aside while the
    // prompt stays on screen, its buttons held until the verdict.
    PushButton1.set_sensitive(false);
    PushButton2.set_sensitive(false);
    // The typed text and the record are copied into the worker's lambda, so the worker reads no
    // widget and no App state.
    std::string typed = editPassPass.get_text();
    std::string record = app_.thePASS;
    run_in_background<bool>([typed, record] { return password_matches(typed, record); },
                            [this, alive = alive_, typed](bool matched) mutable {
                                // Both tests are needed: alive catches a destroyed window, and
                                // get_visible catches one that was closed but still exists.
                                if (!*alive || !get_visible())
                                    return;  // closed meanwhile: no verdict
                                // On a mismatch passOK stays false and the prompt still closes, so
                                // a wrong password ends the prompt.
                                if (matched) {
                                    app_.passOK = true;
                                    app_.passTyped = std::move(typed);
                                }
                                close();
                            });
}

void PasswordWindow::PushButton2_Action() {
    // Cancel answers false at once.
    app_.passOK = false;
    close();
}

}  // namespace vantor
