/*
 * Prompts for the password and checks it against the stored record off the main thread. It reports
 * once through answered_: OK starts the check, then answer() or on_hide emits the result, and
 * answered_once_ keeps the two from both emitting.
 */
#include "dialogs/password_dialog.h"

#include <sigc++/adaptors/track_obj.h>

#include "background.h"
#include "password_record.h"

namespace vantor {

PasswordDialog::PasswordDialog(std::string password_record)
    : FixedDialog("Password", 290, 168), password_record_(std::move(password_record)) {
    set_name("password-dialog");
    password_entry_.set_name("password-entry");
    ok_button_.set_name("ok-button");
    cancel_button_.set_name("cancel-button");
    explanation_.set_line_wrap(true);
    explanation_.set_xalign(0);
    explanation_.set_yalign(0);
    explanation_.set_max_width_chars(1);  // wrap to the laid-out width, not the text's
    password_label_.set_xalign(0);
    password_label_.set_mnemonic_widget(password_entry_);
    password_entry_.set_visibility(false);
    password_entry_.set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
    password_entry_.set_activates_default(true);

    place(explanation_, 20, 14, 266, 57);
    place(password_label_, 20, 83, 68, 20);
    place(password_entry_, 100, 81, 170, 22);
    place(ok_button_, 190, 128, 80, 20);
    place(cancel_button_, 20, 128, 80, 20);
    // Tab walks from the entry to OK and then Cancel; the explanation and the label are never
    // focused.
    set_tab_order({&password_entry_, &ok_button_, &cancel_button_});

    ok_button_.set_can_default(true);
    set_default(ok_button_);
    ok_button_.signal_clicked().connect(
        sigc::mem_fun(*this, &PasswordDialog::on_ok_button_clicked));
    cancel_button_.signal_clicked().connect([this] { answer(std::nullopt); });
    password_entry_.grab_focus();
}

PasswordDialog::~PasswordDialog() = default;

void PasswordDialog::on_ok_button_clicked() {
    // The check takes a noticeable moment (PBKDF2): it runs aside while the
    // prompt stays on screen, its buttons held until the verdict.
    ok_button_.set_sensitive(false);
    // Cancel is held too, but the close box still works: on_hide then answers with nothing, and
    // the later verdict is dropped.
    cancel_button_.set_sensitive(false);
    std::string typed = password_entry_.get_text();
    // The typed text and a copy of the record are captured by value, so the worker touches no
    // member of the dialog.
    run_in_background<bool>(
        [typed, record = password_record_] { return password_matches(typed, record); },
        sigc::track_obj(
            [this, typed](bool matched) mutable {
                if (!get_visible()) return;  // closed meanwhile: no verdict
                if (matched) {
                    answer(std::move(typed));
                } else {
                    answer(std::nullopt);
                }
            },
            *this));
}

void PasswordDialog::answer(std::optional<std::string> password) {
    if (answered_once_) return;
    // The flag is set before hide() so the on_hide that runs within it sees the dialog as answered
    // and stays silent.
    answered_once_ = true;
    hide();
    answered_.emit(std::move(password));
}

void PasswordDialog::on_hide() {
    FixedDialog::on_hide();
    if (!answered_once_) {  // the close box or Escape: no answer
        answered_once_ = true;
        answered_.emit(std::nullopt);
    }
}

}  // namespace vantor
