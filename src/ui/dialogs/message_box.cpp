/*
 * Lays out a message box on the fixed-dialog base. Its buttons, and any other way of closing it,
 * each lead to exactly one answered_ emission, guarded by answered_once_.
 */
#include "dialogs/message_box.h"

namespace vantor {

MessageBox::MessageBox(PictureRef icon, const std::string& text, Buttons buttons)
    : FixedDialog("Quillmark", 445, 148), icon_(std::move(icon)), text_(text) {
    set_name("message-box");
    icon_.set_name("icon");
    text_.set_name("message-text");
    ok_button_.set_name("ok-button");
    cancel_button_.set_name("cancel-button");
    icon_.set_sensitive(false);
    icon_.set_can_focus(false);
    text_.set_line_wrap(true);
    text_.set_xalign(0);
    text_.set_yalign(0);
    text_.set_max_width_chars(1);  // wrap to the laid-out width, not the text's

    place(icon_, 20, 24, 64, 64);
    place(text_, 107, 24, 318, 64);
    place(ok_button_, 345, 108, 80, 20);
    place(cancel_button_, 253, 108, 80, 20);
    // An OK-only box also makes Cancel insensitive, so the Tab walk, which skips such widgets,
    // keeps returning to OK.
    if (buttons == Buttons::Ok) {
        cancel_button_.hide();
        cancel_button_.set_sensitive(false);
    }
    set_tab_order({&ok_button_, &cancel_button_});

    ok_button_.set_can_default(true);
    set_default(ok_button_);
    ok_button_.grab_focus();
    ok_button_.signal_clicked().connect([this] { answer(Answer::Ok); });
    cancel_button_.signal_clicked().connect([this] { answer(Answer::Cancel); });
}

void MessageBox::answer(Answer answer) {
    if (answered_once_) return;
    // The flag is set before hide() so that on_hide, which runs within it, does not also emit
    // Closed.
    answered_once_ = true;
    hide();
    answered_.emit(answer);
}

void MessageBox::on_hide() {
    FixedDialog::on_hide();
    // Gone without a button: the close box, Escape or the program quitting.
    if (!answered_once_) {
        answered_once_ = true;
        answered_.emit(Answer::Closed);
    }
}

}  // namespace vantor
