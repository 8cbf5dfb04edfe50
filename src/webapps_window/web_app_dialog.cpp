/*
 * Drives a modal dialog that adds or edits a web app. A pause in typing the address starts a
 * SitePreview look-up. Its proposal fills the name and icon, unless the user has typed a name or
 * chosen a picture. Create or Save checks the address, the name and the kept sites, then emits a
 * WebAppChoice through chosen_; the dialog makes nothing itself. Pressing Save while a look-up
 * runs waits for its proposal and makes the choice from there.
 */
#include "web_app_dialog.h"

#include <atkmm/object.h>
#include <glibmm/main.h>
#include <glibmm/regex.h>
#include <glibmm/ustring.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/stylecontext.h>

#include "background.h"
#include "icon_view.h"
#include "page_summary.h"
#include "web_app.h"
#include "web_apps.h"

namespace vantor {

namespace {

// The address is looked up once typing has paused this long.
constexpr unsigned kTypingPauseMilliseconds = 700;
// The side, in logical pixels, of the icon shown in the dialog.
constexpr int kIconSize = 48;
// The combo's id for the web app's own sign-in. Any other id is the name of a web app to share
// with.
constexpr const char* kOwnSignIn = "";

// Sets the name a screen reader speaks for the widget.
void name_for_readers(Gtk::Widget& widget, const std::string& name) {
    widget.get_accessible()->set_name(name);
}

}  // namespace

// An edit keeps the current icon until another one is chosen, while an add starts from the default
// icon.
WebAppDialog::WebAppDialog(Gtk::Window& parent, std::optional<Current> current,
                           std::vector<std::string> others, Glib::RefPtr<Gdk::Pixbuf> default_icon,
                           std::string link_folder)
    : Gtk::Dialog(current ? "Edit Web App" : "Add Web App", parent, true),
      current_(std::move(current)),
      default_icon_(std::move(default_icon)),
      link_folder_(std::move(link_folder)),
      icon_choice_(current_ ? WebAppChoice::Icon::Keep : WebAppChoice::Icon::Default) {
    set_resizable(false);
    set_default_size(480, -1);
    add_button("_Cancel", Gtk::RESPONSE_CANCEL);
    // Kept so set_working can make it insensitive.
    ok_button_ = add_button(current_ ? "_Save" : "C_reate", Gtk::RESPONSE_OK);
    set_default_response(Gtk::RESPONSE_OK);

    grid_.set_row_spacing(8);
    grid_.set_column_spacing(12);
    grid_.set_border_width(12);
    for (auto* label : {&address_label_, &name_label_, &icon_label_, &sign_in_label_, &kept_label_})
        label->set_halign(Gtk::ALIGN_END);
    kept_label_.set_mnemonic_widget(kept_entry_);
    kept_entry_.set_activates_default(true);
    kept_entry_.set_placeholder_text("docs.example.org, example.net");
    name_for_readers(kept_entry_, "Sites kept in the window");
    address_label_.set_mnemonic_widget(address_entry_);
    name_label_.set_mnemonic_widget(name_entry_);
    sign_in_label_.set_mnemonic_widget(sign_in_combo_);
    address_entry_.set_hexpand(true);
    address_entry_.set_activates_default(true);
    address_entry_.set_input_purpose(Gtk::INPUT_PURPOSE_URL);
    address_entry_.set_placeholder_text("mail.example.org");
    name_entry_.set_activates_default(true);
    name_for_readers(address_entry_, "Address");
    name_for_readers(name_entry_, "Name");
    name_for_readers(icon_image_, "Icon");
    name_for_readers(spinner_, "Looking up the site");
    name_for_readers(sign_in_combo_, "Sign-in");
    status_label_.set_halign(Gtk::ALIGN_START);
    status_label_.set_line_wrap(true);
    status_label_.set_max_width_chars(50);
    status_label_.set_xalign(0);
    status_label_.get_style_context()->add_class("dim-label");
    problem_label_.set_halign(Gtk::ALIGN_START);
    problem_label_.set_line_wrap(true);
    problem_label_.set_max_width_chars(50);
    problem_label_.set_xalign(0);
    problem_label_.get_style_context()->add_class("error");
    name_for_readers(problem_label_, "Problem");

    icon_box_.pack_start(icon_image_, false, false);
    icon_box_.pack_start(choose_icon_button_, false, false);
    icon_box_.pack_start(default_icon_button_, false, false);
    choose_icon_button_.set_valign(Gtk::ALIGN_CENTER);
    default_icon_button_.set_valign(Gtk::ALIGN_CENTER);

    // The own sign-in comes first, then one entry per other web app, keyed by that web app's name.
    sign_in_combo_.append(kOwnSignIn, "Its own");
    for (const auto& other : others)
        sign_in_combo_.append(other, "Shared with " + other);
    sign_in_combo_.set_active_id(kOwnSignIn);

    // In focus order.
    grid_.attach(address_label_, 0, 0);
    grid_.attach(address_entry_, 1, 0);
    grid_.attach(spinner_, 2, 0);
    grid_.attach(status_label_, 1, 1, 2, 1);
    grid_.attach(name_label_, 0, 2);
    grid_.attach(name_entry_, 1, 2, 2, 1);
    grid_.attach(icon_label_, 0, 3);
    grid_.attach(icon_box_, 1, 3, 2, 1);
    grid_.attach(sign_in_label_, 0, 4);
    grid_.attach(sign_in_combo_, 1, 4, 2, 1);
    grid_.attach(kept_label_, 0, 5);
    grid_.attach(kept_entry_, 1, 5, 2, 1);
    grid_.attach(problem_label_, 0, 6, 3, 1);
    get_content_area()->pack_start(grid_, true, true);

    if (current_) {
        // filling_ stops the change handlers from starting a look-up or marking the name as typed
        // by the user.
        filling_ = true;
        address_entry_.set_text(current_->address);
        name_entry_.set_text(current_->name);
        filling_ = false;
        // The current address counts as already looked up. A look-up starts only once the typed
        // address normalizes to something else.
        looked_up_ = current_->address;
        // The existing name counts as the user's own, so a proposal never replaces it.
        name_edited_ = true;
        show_icon_choice(current_->icon ? current_->icon : default_icon_, "its icon");
        std::string kept;
        // For example, kept sites a and b become "a, b", which choose() splits apart again.
        for (const auto& site : current_->kept_sites)
            kept += (kept.empty() ? "" : ", ") + site;
        kept_entry_.set_text(kept);
        if (current_->share_sign_in_with) {
            // One it shares with that is no web app any more is shown too.
            if (!sign_in_combo_.set_active_id(*current_->share_sign_in_with)) {
                sign_in_combo_.append(*current_->share_sign_in_with,
                                      "Shared with " + *current_->share_sign_in_with);
                sign_in_combo_.set_active_id(*current_->share_sign_in_with);
            }
        }
    } else {
        show_icon_choice(default_icon_, "the default icon");
    }

    address_entry_.signal_changed().connect(
        sigc::mem_fun(*this, &WebAppDialog::on_address_changed));
    name_entry_.signal_changed().connect(sigc::mem_fun(*this, &WebAppDialog::on_name_changed));
    choose_icon_button_.signal_clicked().connect(
        sigc::mem_fun(*this, &WebAppDialog::on_choose_icon));
    default_icon_button_.signal_clicked().connect(
        sigc::mem_fun(*this, &WebAppDialog::on_default_icon));
    signal_response().connect(sigc::mem_fun(*this, &WebAppDialog::on_answer));
    show_all_children();
    // show_all_children showed these as well. They stay hidden until there is something to show in
    // them.
    spinner_.hide();
    problem_label_.hide();
    status_label_.set_visible(false);
    address_entry_.grab_focus();
}

WebAppDialog::~WebAppDialog() {
    // Stops a pending typing pause from calling look_up on a dialog that is gone.
    typing_pause_.disconnect();
}

void WebAppDialog::on_address_changed() {
    if (filling_) return;
    problem_label_.hide();
    // Every change restarts the pause, so the look-up starts only 700 ms after the last change.
    typing_pause_.disconnect();
    typing_pause_ = Glib::signal_timeout().connect(
        [this] {
            look_up();
            return false;
        },
        kTypingPauseMilliseconds);
}

void WebAppDialog::on_name_changed() {
    if (filling_) return;
    problem_label_.hide();
    // An emptied name takes the site's proposal again.
    name_edited_ = !name_entry_.get_text().empty();
}

// Normalizes the typed address with web_app_address and looks it up, unless it is the address
// looked up last. An address with a problem only cancels any look-up in progress and hides the
// status. The problem itself is shown by choose().
void WebAppDialog::look_up() {
    typing_pause_.disconnect();
    const auto address = web_app_address(address_entry_.get_text().raw());
    if (!address.problem.empty() || address.uri == looked_up_) {
        if (!address.problem.empty()) {
            preview_.cancel();
            show_looking(false);
            status_label_.set_visible(false);
        }
        return;
    }
    // Recorded as soon as the look-up starts. The same address is then not looked up twice, and
    // on_proposal can pass it to proposed_name.
    looked_up_ = address.uri;
    show_looking(true);
    status_label_.set_text("Looking up " + address.uri + "…");
    status_label_.set_visible(true);
    // preview_ cancels its look-up when it is destroyed along with the dialog, so this callback
    // never reaches a dialog that is gone.
    preview_.look_up(address.uri,
                     [this](SiteProposal proposal) { on_proposal(std::move(proposal)); });
}

void WebAppDialog::on_proposal(SiteProposal proposal) {
    show_looking(false);
    // Fills the name only while the user has not typed one, proposing it from the site's title,
    // the address and the link folder.
    if (!name_edited_) {
        filling_ = true;
        name_entry_.set_text(proposed_name(proposal.title, looked_up_, link_folder_));
        filling_ = false;
    }
    std::string status;
    // For example, a time-out reads "The site could not be reached (the site did not answer in
    // time); the address is used as typed."
    if (!proposal.reached) {
        status = "The site could not be reached (" + proposal.problem +
                 "); the address is used as typed.";
    } else if (proposal.icon) {
        status = proposal.title.empty() ? "The site proposed its icon."
                                        : "The site proposed its name and icon.";
    } else {
        status =
            (proposal.title.empty() ? "The site has no title and no icon that can be used"
                                    : "The site proposed its name, but no icon that can be "
                                      "used") +
            (proposal.icon_problem.empty() ? std::string() : " (" + proposal.icon_problem + ")") +
            "; the default icon is offered.";
    }
    status_label_.set_text(status);
    status_label_.set_visible(true);
    // A picture chosen from a file wins over anything the site proposes.
    if (!icon_from_file_) {
        if (proposal.icon) {
            icon_choice_ = WebAppChoice::Icon::Given;
            icon_png_ = proposal.icon.png();
            show_icon_choice(pixbuf_of(proposal.icon.picture.get()),
                             "the site's icon, from " + proposal.icon_uri);
        } else if (!current_ || proposal.reached) {
            on_default_icon();
            icon_from_file_ = false;
        }
    }
    // Save was pressed while this look-up ran (see on_answer). Now that the proposal is in, the
    // choice is made.
    if (choose_when_proposed_) {
        choose_when_proposed_ = false;
        choose();
    }
}

void WebAppDialog::show_looking(bool looking) {
    spinner_.set_visible(looking);
    if (looking) {
        spinner_.start();
    } else {
        spinner_.stop();
    }
}

void WebAppDialog::show_icon_choice(const Glib::RefPtr<Gdk::Pixbuf>& icon,
                                    const std::string& description) {
    show_icon(icon_image_, icon, kIconSize);
    icon_image_.get_accessible()->set_description(description);
}

void WebAppDialog::on_default_icon() {
    icon_choice_ = WebAppChoice::Icon::Default;
    // The default icon carries no bytes of its own.
    icon_png_.clear();
    icon_from_file_ = false;
    show_icon_choice(default_icon_, "the default icon");
}

void WebAppDialog::on_choose_icon() {
    // Deleted in its own response handler, once the file name has been read.
    auto* chooser =
        new Gtk::FileChooserDialog(*this, "Choose an Icon", Gtk::FILE_CHOOSER_ACTION_OPEN);
    chooser->add_button("_Cancel", Gtk::RESPONSE_CANCEL);
    chooser->add_button("_Open", Gtk::RESPONSE_ACCEPT);
    chooser->set_default_response(Gtk::RESPONSE_ACCEPT);
    auto pictures = Gtk::FileFilter::create();
    pictures->set_name("Pictures");
    pictures->add_pixbuf_formats();
    chooser->add_filter(pictures);
    chooser->set_modal(true);
    chooser->signal_response().connect([this, chooser](int response) {
        const std::string path = response == Gtk::RESPONSE_ACCEPT ? chooser->get_filename() : "";
        delete chooser;
        if (path.empty()) return;
        // The fields stay insensitive while the picture is read and decoded on a worker.
        set_working(true);
        // track_obj ties the slot to the dialog. If the dialog is gone when the decode ends, the
        // result is dropped unrun.
        run_in_background<IconImage>([path] { return read_icon_file(path); },
                                     sigc::track_obj(
                                         [this](IconImage icon) {
                                             set_working(false);
                                             // A picture that cannot be read leaves the previous
                                             // icon choice as it was.
                                             if (!icon) {
                                                 refuse(icon.problem);
                                                 return;
                                             }
                                             icon_choice_ = WebAppChoice::Icon::Given;
                                             icon_png_ = icon.png();
                                             // Marked, so that a later site proposal does not
                                             // replace it.
                                             icon_from_file_ = true;
                                             show_icon_choice(pixbuf_of(icon.picture.get()),
                                                              "the chosen picture");
                                         },
                                         *this));
    });
    chooser->show();
}

void WebAppDialog::on_answer(int response) {
    // Cancel or closing hides the dialog. The running look-up is abandoned, so no proposal arrives
    // later.
    if (response != Gtk::RESPONSE_OK) {
        preview_.cancel();
        hide();
        return;
    }
    // The address typed last is looked up before the web app is made of it.
    look_up();
    // While the look-up still runs, on_proposal calls choose() later. The dialog stays insensitive
    // until then.
    if (preview_.busy()) {
        choose_when_proposed_ = true;
        set_working(true);
        return;
    }
    choose();
}

// Checks the address, then the name, then each kept site. The first problem found is shown, focus
// moves to its field, and nothing is emitted.
void WebAppDialog::choose() {
    // Called from on_proposal too, after on_answer made the dialog insensitive.
    set_working(false);
    const auto address = web_app_address(address_entry_.get_text().raw());
    if (!address.problem.empty()) {
        refuse(address.problem);
        address_entry_.grab_focus();
        return;
    }
    const std::string name = name_entry_.get_text();
    if (const auto problem = web_app_name_problem(name, link_folder_)) {
        refuse(*problem);
        name_entry_.grab_focus();
        return;
    }
    // The kept sites, comma separated, by the rule the command reads them by.
    std::vector<std::string> kept;
    // For example, " docs.example.org , ,example.net" gives docs.example.org and example.net.
    // Blank parts are skipped, and spaces and tabs are trimmed from each end.
    for (const auto& part : Glib::Regex::split_simple(",", kept_entry_.get_text())) {
        const std::string& typed = part.raw();
        const auto first = typed.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        // For " a " first and last are both 1, so the length is 1 - 1 + 1 = 1.
        const std::string site = typed.substr(first, typed.find_last_not_of(" \t") - first + 1);
        if (const auto problem = kept_site_problem(site)) {
            refuse(*problem);
            kept_entry_.grab_focus();
            return;
        }
        kept.push_back(site);
    }
    WebAppChoice choice{
        name, address_entry_.get_text(), icon_choice_, icon_png_, std::nullopt, std::move(kept)};
    const std::string sign_in = sign_in_combo_.get_active_id();
    // Any id other than kOwnSignIn names the web app to share the sign-in with.
    if (sign_in != kOwnSignIn) choice.share_sign_in_with = sign_in;
    // The dialog is not hidden here.
    chosen_.emit(choice);
}

void WebAppDialog::refuse(const std::string& problem) {
    set_working(false);
    // Stays shown until the address or the name is changed, since both change handlers hide it.
    problem_label_.set_text(problem);
    problem_label_.show();
}

void WebAppDialog::set_working(bool working) {
    // Cancel is outside the grid, so it stays active while the fields and OK are insensitive.
    grid_.set_sensitive(!working);
    if (ok_button_ != nullptr) ok_button_->set_sensitive(!working);
}

}  // namespace vantor
