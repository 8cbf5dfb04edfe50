/*
 * Builds a fixed-layout dialog with an address entry and a masked password entry, fills both from
 * app_ when built, and hands a change back to app_ on Save, while Cancel only closes. Save is the
 * default button, so Enter in either entry saves.
 */
#include "settings/prefs_window.h"

#include "app/app.h"
#include "app/text.h"

namespace vantor {

PrefsWindow::PrefsWindow(App& app) : FixedDialog("Preferences", 600, 151), app_(app) {
    StaticText1.set_xalign(0);
    StaticText2.set_xalign(0);
    EditURL.set_input_purpose(Gtk::INPUT_PURPOSE_URL);
    EditURL.set_activates_default(true);
    EditPASS.set_visibility(false);
    EditPASS.set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
    EditPASS.set_activates_default(true);

    place(StaticText1, 40, 65, 80, 20);
    place(EditURL, 132, 64, 415, 22);
    place(btnSavePrefs, 467, 111, 80, 20);
    place(btnCancelPrefs, 363, 111, 80, 20);
    place(StaticText2, 40, 31, 80, 21);
    place(EditPASS, 132, 30, 219, 22);
    set_tab_order({&EditURL, &btnSavePrefs, &btnCancelPrefs, &EditPASS});

    btnSavePrefs.set_can_default(true);
    set_default(btnSavePrefs);
    btnSavePrefs.signal_clicked().connect(sigc::mem_fun(*this, &PrefsWindow::btnSavePrefs_Action));
    btnCancelPrefs.signal_clicked().connect(
        sigc::mem_fun(*this, &PrefsWindow::btnCancelPrefs_Action));
    // Fills the entries and remembers the password shown at opening, which is how Save tells
    // whether it changed.
    Event_Open();
    EditURL.grab_focus();
}

PrefsWindow::~PrefsWindow() = default;

void PrefsWindow::Event_Open() {
    EditPASS.set_text(app_.passTyped);
    initial_password_ = app_.passTyped;
    EditURL.set_text(app_.theURL);
}

void PrefsWindow::btnSavePrefs_Action() {
    const std::string url = EditURL.get_text();
    const Glib::ustring password = EditPASS.get_text();
    if (url == app_.theURL && password == initial_password_) {
        close();
        return;
    }
    std::optional<std::string> new_password;
    // An unchanged password goes as nullopt, so app_ keeps the old one. The test compares
    // untrimmed text, so adding only surrounding spaces still counts as a change.
    if (password != initial_password_) new_password = std::string(trim(password.raw()));
    close();
    app_.save_preferences(url, std::move(new_password));
}

void PrefsWindow::btnCancelPrefs_Action() {
    close();
}

}  // namespace vantor
