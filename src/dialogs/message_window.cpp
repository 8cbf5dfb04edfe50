/*
 * Lays out the message dialog at fixed positions and records the button that was pressed in the
 * application's msgOK before closing. Cancel starts hidden and insensitive, so only OK can answer
 * until it is shown.
 */
#include "dialogs/message_window.h"

#include "app/app.h"

namespace vantor {

MessageWindow::MessageWindow(App& app)
    : FixedDialog("Quillmark", 445, 148), Canvas1(app.vntr064()), app_(app) {
    // The picture takes no input and no focus, so Tab moves between the buttons only.
    Canvas1.set_sensitive(false);
    Canvas1.set_can_focus(false);
    StaticText1.set_line_wrap(true);
    StaticText1.set_xalign(0);
    StaticText1.set_yalign(0);
    StaticText1.set_max_width_chars(1);  // wrap to the laid-out width, not the text's

    place(Canvas1, 20, 24, 64, 64);
    place(StaticText1, 107, 24, 318, 64);
    place(PushButton1, 345, 108, 80, 20);
    place(PushButton2, 253, 108, 80, 20);
    PushButton2.hide();
    PushButton2.set_sensitive(false);
    set_tab_order({&PushButton1, &PushButton2});

    // OK is the default and holds the focus, so Enter answers 1.
    PushButton1.set_can_default(true);
    set_default(PushButton1);
    PushButton1.grab_focus();
    PushButton1.signal_clicked().connect(sigc::mem_fun(*this, &MessageWindow::PushButton1_Action));
    PushButton2.signal_clicked().connect(sigc::mem_fun(*this, &MessageWindow::PushButton2_Action));
}

void MessageWindow::PushButton1_Action() {
    // The answer is stored before close(), so it is in place when the dialog is gone.
    app_.msgOK = 1;
    close();
}

void MessageWindow::PushButton2_Action() {
    app_.msgOK = 0;
    close();
}

}  // namespace vantor
