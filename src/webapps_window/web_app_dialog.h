// The dialog that makes a web app (Add) or changes one (Edit): its address,
// name, icon and options. As the address is typed, the site is looked up in
// the background (a spinner meanwhile) and its title and icon are proposed;
// the user may change the name, choose another icon file or the default icon,
// and the options. It checks the name and address by the same rules as
// vantor-webapp before it answers, through signal_chosen(); the window then
// makes the change and either closes it or, when the change is refused, has
// it say why and stay.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/grid.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>
#include <sigc++/signal.h>
#include <sigc++/trackable.h>

#include <optional>
#include <string>
#include <vector>

#include "site_preview.h"

namespace vantor {

// What the user chose.
struct WebAppChoice {
    std::string name;
    std::string address;  // as typed
    enum class Icon { Keep, Default, Given } icon = Icon::Default;
    std::string icon_png;                           // with Icon::Given
    std::optional<std::string> share_sign_in_with;  // nullopt: a sign-in of its own
    std::vector<std::string> keep_in_app = {};      // the sites kept in its window, as typed
};

class WebAppDialog : public Gtk::Dialog {
  public:
    // A web app to change: as it is now.
    struct Current {
        std::string name;
        std::string address;
        Glib::RefPtr<Gdk::Pixbuf> icon;
        std::optional<std::string> share_sign_in_with;
        std::vector<std::string> kept_sites;
    };

    // Makes a web app when current is empty, else changes that one. The
    // sign-in may be shared with one of others (the other web apps);
    // default_icon stands for a web app without one; link_folder is where
    // the web apps' links are, which the name rules need.
    WebAppDialog(Gtk::Window& parent, std::optional<Current> current,
                 std::vector<std::string> others, Glib::RefPtr<Gdk::Pixbuf> default_icon,
                 std::string link_folder);
    ~WebAppDialog() override;

    sigc::signal<void(const WebAppChoice&)>& signal_chosen() { return chosen_; }
    // The change was refused: says why, and takes answers again.
    void refuse(const std::string& problem);
    // While the window makes the change, nothing more is asked.
    void set_working(bool working);

  private:
    void on_address_changed();
    void on_name_changed();
    void on_choose_icon();
    void on_default_icon();
    void on_answer(int response);
    // Looks the typed address up, when it is one.
    void look_up();
    void on_proposal(SiteProposal proposal);
    void show_looking(bool looking);
    void show_icon_choice(const Glib::RefPtr<Gdk::Pixbuf>& icon, const std::string& description);
    void choose();

    std::optional<Current> current_;
    Glib::RefPtr<Gdk::Pixbuf> default_icon_;
    std::string link_folder_;

    Gtk::Grid grid_;
    Gtk::Label address_label_{"_Address:", true};
    Gtk::Entry address_entry_;
    Gtk::Spinner spinner_;
    Gtk::Label status_label_;
    Gtk::Label name_label_{"_Name:", true};
    Gtk::Entry name_entry_;
    Gtk::Label icon_label_{"Icon:"};
    Gtk::Box icon_box_{Gtk::ORIENTATION_HORIZONTAL, 6};
    Gtk::Image icon_image_;
    Gtk::Button choose_icon_button_{"Choose _Icon…", true};
    Gtk::Button default_icon_button_{"_Default Icon", true};
    Gtk::Label sign_in_label_{"_Sign-in:", true};
    Gtk::ComboBoxText sign_in_combo_;
    Gtk::Label kept_label_{"Sites _kept in the window:", true};
    Gtk::Entry kept_entry_;
    Gtk::Label problem_label_;
    Gtk::Button* ok_button_ = nullptr;

    SitePreview preview_;
    sigc::connection typing_pause_;
    std::string looked_up_;  // the address the last look-up was for
    WebAppChoice::Icon icon_choice_;
    std::string icon_png_;
    bool icon_from_file_ = false;
    bool name_edited_ = false;
    bool filling_ = false;
    // Create was pressed while the site was being looked up.
    bool choose_when_proposed_ = false;
    sigc::signal<void(const WebAppChoice&)> chosen_;
};

}  // namespace vantor
