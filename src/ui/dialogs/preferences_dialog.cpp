/*
 * Edits the address and the password, starting from the values passed in. Save compares the fields
 * with those values and emits saved_ only when one of them differs.
 */
#include "dialogs/preferences_dialog.h"

#include "text.h"

namespace vantor {

PreferencesDialog::PreferencesDialog(const std::string& address, const std::string& typed_password)
    : FixedDialog("Preferences", 600, 151),
      initial_address_(address),
      initial_password_(typed_password) {
    set_name("preferences-dialog");
    address_entry_.set_name("address-entry");
    password_entry_.set_name("password-entry");
    save_button_.set_name("save-button");
    cancel_button_.set_name("cancel-button");
    address_label_.set_xalign(0);
    address_label_.set_mnemonic_widget(address_entry_);
    password_label_.set_xalign(0);
    password_label_.set_mnemonic_widget(password_entry_);
    address_entry_.set_input_purpose(Gtk::INPUT_PURPOSE_URL);
    address_entry_.set_activates_default(true);
    password_entry_.set_visibility(false);
    password_entry_.set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
    password_entry_.set_activates_default(true);

    place(address_label_, 40, 65, 80, 20);
    place(address_entry_, 132, 64, 415, 22);
    place(save_button_, 467, 111, 80, 20);
    place(cancel_button_, 363, 111, 80, 20);
    place(password_label_, 40, 31, 80, 21);
    place(password_entry_, 132, 30, 219, 22);
    // The password field sits above the address but comes last in the Tab walk, which begins at
    // the address entry that takes the focus.
    set_tab_order({&address_entry_, &save_button_, &cancel_button_, &password_entry_});

    save_button_.set_can_default(true);
    set_default(save_button_);
    save_button_.signal_clicked().connect(
        sigc::mem_fun(*this, &PreferencesDialog::on_save_button_clicked));
    // Cancel only closes; nothing is emitted.
    cancel_button_.signal_clicked().connect([this] { close(); });
    password_entry_.set_text(initial_password_);
    address_entry_.set_text(initial_address_);
    address_entry_.grab_focus();
}

void PreferencesDialog::on_save_button_clicked() {
    // Compared byte for byte: Glib::ustring's own comparison collates by the
    // locale, where "ﬁle" and "file" count as equal, and a changed password
    // would silently be kept as it was.
    const std::string address = address_entry_.get_text().raw();
    const std::string password = password_entry_.get_text().raw();
    if (address == initial_address_ && password == initial_password_) {
        close();
        return;
    }
    // The address is always reported, changed or not; the password is reported only when its field
    // differs from the one passed in.
    PreferencesChange change{address, std::nullopt};
    // For example, with "abc" passed in and the field cleared, the change carries an empty string,
    // which removes the password; with the field left as "abc", new_password stays unset.
    if (password != initial_password_) change.new_password = std::string(trim(password));
    close();
    saved_.emit(std::move(change));
}

}  // namespace vantor
