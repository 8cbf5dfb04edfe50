/*
 * Lists the web apps found in the user's folders, keeps the list current as those folders change,
 * and runs add, change, open, export, import and remove for the selected one. Reading and writing
 * the files happens off the main thread through run_in_background, and results come back to the
 * window only while it still exists. Each reload is numbered so that only the newest reading is
 * shown. dialog_ owns the one dialog shown last, and web_app_dialog_ points at it while it is an
 * Add or Edit dialog, so that an outcome can be told to it rather than to the window.
 */
#include "web_apps_window.h"

#include <atkmm/object.h>
#include <giomm/desktopappinfo.h>
#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <glibmm/spawn.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/icontheme.h>
#include <gtkmm/image.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/stylecontext.h>
#include <sigc++/adaptors/track_obj.h>

#include "background.h"
#include "icon_image.h"
#include "icon_view.h"
#include "site.h"
#include "web_app_dialog.h"
#include "web_app_file.h"

namespace vantor {

namespace {

// In logical pixels; reload and the theme look-up multiply it by the scale factor, so a scale of 2
// reads 64-pixel icons.
constexpr int kListIconSize = 32;
// The picture a web app without an icon of its own is shown with, read at
// the largest size the dialog shows it.
constexpr int kDefaultIconPixels = 48 * 3;

// What the background reading hands to the main thread: each summary with its icon read from a
// file (left empty for a theme icon), and the program picture.
struct Listing {
    std::vector<std::pair<WebAppSummary, IconImage>> web_apps;
    IconImage default_icon;
};

// The names of the web apps but one, to share a sign-in with.
std::vector<std::string> names_but(const std::vector<ListedWebApp>& web_apps,
                                   const std::string& left_out) {
    // With left_out empty, as on_add passes it, every name is kept unless a web app's name is
    // itself empty.
    std::vector<std::string> names;
    for (const auto& web_app : web_apps) {
        if (web_app.summary.name != left_out) names.push_back(web_app.summary.name);
    }
    return names;
}

// Raises only an ASCII lower-case first letter: "cannot open" becomes "Cannot open"; empty text, a
// digit or a non-ASCII letter stays as it is.
std::string capitalised(std::string text) {
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z') text.front() -= 'a' - 'A';
    return text;
}

}  // namespace

// The names carry "win." because the constructor adds the commands to the window itself with
// add_action.
const std::vector<std::pair<const char*, const char*>>& WebAppsWindow::shortcuts() {
    static const std::vector<std::pair<const char*, const char*>> table = {
        {"win.add", "<Primary>n"},    {"win.import", "<Primary>o"}, {"win.edit", "F2"},
        {"win.export", "<Primary>e"}, {"win.remove", "Delete"},     {"win.close", "<Primary>w"},
    };
    return table;
}

WebAppsWindow::WebAppsWindow(WebAppPlaces places) : places_(std::move(places)) {
    set_title("Web Apps");
    set_default_size(560, 460);
    header_.set_title("Web Apps");
    header_.set_show_close_button(true);
    header_.pack_start(add_button_);
    header_.pack_start(import_button_);
    set_titlebar(header_);

    // The notice's only button hides it; tell shows it again with new text.
    notice_.add_button("_Close", Gtk::RESPONSE_CLOSE);
    notice_text_.set_line_wrap(true);
    notice_text_.set_xalign(0);
    notice_text_.set_selectable(true);
    dynamic_cast<Gtk::Container*>(notice_.get_content_area())->add(notice_text_);
    notice_.signal_response().connect([this](int) { notice_.hide(); });
    // show_all_children would otherwise show the notice at start; since it no longer reaches
    // inside the notice, its text has to be shown by hand.
    notice_.set_no_show_all(true);
    notice_text_.show();

    empty_text_.set_text("No web apps yet.\nAdd one with Add… or bring one in with Import….");
    empty_text_.set_justify(Gtk::JUSTIFY_CENTER);
    empty_text_.get_style_context()->add_class("dim-label");
    list_.set_selection_mode(Gtk::SELECTION_SINGLE);
    list_.get_accessible()->set_name("Web apps");
    list_.signal_row_selected().connect([this](Gtk::ListBoxRow*) { on_selection_changed(); });
    // Activating a row (double click or Enter) runs the open command.
    list_.signal_row_activated().connect([this](Gtk::ListBoxRow*) { on_open(); });
    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller_.add(list_);
    // show_list switches between these two pages by whether any web app is listed.
    pages_.add(scroller_, "list");
    pages_.add(empty_text_, "empty");
    pages_.set_vexpand(true);

    actions_.pack_start(open_button_);
    actions_.pack_start(edit_button_);
    actions_.pack_start(export_button_);
    actions_.pack_end(remove_button_);

    content_.pack_start(notice_, false, false);
    content_.pack_start(pages_, true, true);
    content_.pack_start(actions_, false, false);
    add(content_);

    // Each entry becomes the action "win.<name>", calling that member.
    const std::vector<std::pair<const char*, void (WebAppsWindow::*)()>> commands = {
        {"add", &WebAppsWindow::on_add},       {"import", &WebAppsWindow::on_import},
        {"open", &WebAppsWindow::on_open},     {"edit", &WebAppsWindow::on_edit},
        {"export", &WebAppsWindow::on_export}, {"remove", &WebAppsWindow::on_remove},
    };
    for (const auto& [name, handler] : commands)
        add_action(name, sigc::mem_fun(*this, handler));
    add_action("close", [this] { close(); });
    // Each button stands for its command, and is insensitive when it is.
    const std::vector<std::pair<Gtk::Button*, const char*>> buttons = {
        {&add_button_, "win.add"},       {&import_button_, "win.import"},
        {&open_button_, "win.open"},     {&edit_button_, "win.edit"},
        {&export_button_, "win.export"}, {&remove_button_, "win.remove"},
    };
    // Through the C call, each button takes its sensitivity from its action, so
    // on_selection_changed needs only to enable or disable actions.
    for (const auto& [button, action] : buttons)
        gtk_actionable_set_action_name(GTK_ACTIONABLE(button->gobj()), action);
    // Nothing is selected yet, so this disables open, edit, export and remove until a listing
    // selects a row.
    on_selection_changed();

    // What vantor-webapp writes: links, desktop entries, given icons, settings
    // files and preferences files (among the other programs' in that folder).
    watch_ = std::make_unique<FolderWatch>(std::vector<FolderWatch::Folder>{
        {places_.user.links_dir, ""},
        {places_.user.applications_dir, ""},
        {places_.user.icons_dir, ""},
        {places_.user.settings_dir, ""},
        {places_.user.preferences_dir, "vntr_"},
    });
    // Any change in the watched folders rereads the whole list.
    watch_->signal_changed().connect(sigc::mem_fun(*this, &WebAppsWindow::reload));
    show_all_children();
    reload();
}

WebAppsWindow::~WebAppsWindow() = default;

void WebAppsWindow::reload() {
    // Example: reloads 5 and 6 start close together; if 5's result comes last, 5 != reloads_ (6)
    // and it is dropped, so an older reading never replaces a newer one.
    const int reload = ++reloads_;
    const int pixels = kListIconSize * std::max(1, get_scale_factor());
    run_in_background<Listing>(
        [places = places_, pixels] {
            Listing listing;
            for (auto& summary : web_apps(places)) {
                // An icon of the theme is found on the main thread.
                IconImage icon;
                // Only an absolute path is read here; any other icon is a theme name, left for the
                // main thread, which owns the icon theme.
                if (g_path_is_absolute(summary.icon.c_str()))
                    icon = read_icon_file(summary.icon, pixels);
                listing.web_apps.emplace_back(std::move(summary), std::move(icon));
            }
            listing.default_icon = read_icon_file(places.program_picture(), kDefaultIconPixels);
            return listing;
        },
        sigc::track_obj(
            [this, reload](Listing listing) {
                // A newer reading is on its way.
                if (reload != reloads_) return;
                // The default icon is the program picture, else the theme's
                // "applications-internet", else null; a failing theme look-up is ignored.
                default_icon_ = pixbuf_of(listing.default_icon.picture.get());
                if (!default_icon_) {
                    try {
                        default_icon_ = Gtk::IconTheme::get_default()->load_icon(
                            "applications-internet", kDefaultIconPixels,
                            Gtk::ICON_LOOKUP_FORCE_SIZE);
                    } catch (const Glib::Error&) {
                    }
                }
                std::vector<ListedWebApp> shown;
                for (auto& [summary, icon] : listing.web_apps) {
                    auto picture = pixbuf_of(icon.picture.get());
                    // A row's picture is the file's picture, else the theme icon of that name,
                    // else the default icon; a file that could not be read goes straight to the
                    // default.
                    if (!picture && !g_path_is_absolute(summary.icon.c_str())) {
                        try {
                            picture = Gtk::IconTheme::get_default()->load_icon(
                                summary.icon, kListIconSize * std::max(1, get_scale_factor()),
                                Gtk::ICON_LOOKUP_FORCE_SIZE);
                        } catch (const Glib::Error&) {
                        }
                    }
                    shown.push_back({std::move(summary), picture ? picture : default_icon_});
                }
                show_list(std::move(shown));
            },
            *this));
}

void WebAppsWindow::show_list(std::vector<ListedWebApp> web_apps) {
    // The selection and focus are taken before the old rows go, as deleting them loses both.
    const auto* was_selected = selected();
    // select_next_ wins over the previous selection so that a web app just added or renamed is
    // selected by its new name; it is used by this one listing only.
    const std::string selected_name = !select_next_.empty() ? select_next_
                                      : was_selected        ? was_selected->summary.name
                                                            : "";
    // Kept for when the selected web app is gone, to select its neighbour instead.
    const int selected_index = was_selected ? list_.get_selected_row()->get_index() : 0;
    select_next_.clear();
    const bool list_had_focus = list_.has_focus() || (list_.get_focus_child() != nullptr);
    web_apps_ = std::move(web_apps);
    // Every old row is removed and destroyed before the new ones are built from web_apps_, in the
    // same order, which selected() relies on.
    for (auto* row : list_.get_children()) {
        list_.remove(*row);
        delete row;
    }
    Gtk::ListBoxRow* reselect = nullptr;
    for (const auto& web_app : web_apps_) {
        const auto& summary = web_app.summary;
        auto* row = Gtk::make_managed<Gtk::ListBoxRow>();
        auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
        box->set_border_width(8);
        auto* image = Gtk::make_managed<Gtk::Image>();
        show_icon(*image, web_app.icon, kListIconSize);
        auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
        auto* name = Gtk::make_managed<Gtk::Label>();
        // The name is escaped because set_markup parses it; a name with "&" or "<" would otherwise
        // be taken as markup.
        name->set_markup("<b>" + Glib::Markup::escape_text(summary.name) + "</b>");
        std::string detail = summary.address;
        if (summary.shares_sign_in_with)
            detail += " · signs in with " + *summary.shares_sign_in_with;
        if (!summary.problem.empty()) detail += " · " + summary.problem;
        auto* address = Gtk::make_managed<Gtk::Label>(detail);
        address->get_style_context()->add_class("dim-label");
        for (auto* label : {name, address}) {
            label->set_xalign(0);
            label->set_ellipsize(Pango::ELLIPSIZE_END);
        }
        texts->pack_start(*name, false, false);
        texts->pack_start(*address, false, false);
        box->pack_start(*image, false, false);
        box->pack_start(*texts, true, true);
        row->add(*box);
        row->get_accessible()->set_name(summary.name);
        row->get_accessible()->set_description(detail);
        row->show_all();
        list_.append(*row);
        if (summary.name == selected_name) reselect = row;
    }
    pages_.set_visible_child(web_apps_.empty() ? static_cast<Gtk::Widget&>(empty_text_)
                                               : static_cast<Gtk::Widget&>(scroller_));
    // One that went leaves the selection on its neighbour, so that the keys
    // keep acting on the list.
    if (reselect == nullptr && !web_apps_.empty())
        reselect = list_.get_row_at_index(
            std::min(selected_index, static_cast<int>(web_apps_.size()) - 1));
    if (reselect != nullptr) {
        list_.select_row(*reselect);
        // At first the list has the focus, so that the keys act on it at once.
        if (list_had_focus || first_listing_) reselect->grab_focus();
    }
    first_listing_ = false;
    // Called here too because an empty list selects nothing, and the commands must still be
    // disabled.
    on_selection_changed();
}

// The row's index is the web app's index in web_apps_, as show_list appends rows in that order; an
// index outside it gives nullptr.
const ListedWebApp* WebAppsWindow::selected() const {
    const auto* row = list_.get_selected_row();
    if (row == nullptr) return nullptr;
    const auto index = row->get_index();
    if (index < 0 || static_cast<std::size_t>(index) >= web_apps_.size()) return nullptr;
    return &web_apps_[static_cast<std::size_t>(index)];
}

// Add, import and close are left enabled whatever the selection.
void WebAppsWindow::on_selection_changed() {
    const bool one = selected() != nullptr;
    for (const char* command : {"open", "edit", "export", "remove"}) {
        if (auto action = Glib::RefPtr<Gio::SimpleAction>::cast_dynamic(lookup_action(command)))
            action->set_enabled(one);
    }
}

// operation runs in the background; done runs on the main thread only if the window still exists,
// since track_obj empties to_window when it is destroyed.
void WebAppsWindow::run(std::function<Outcome()> operation, std::function<void(Outcome)> done) {
    // The files are written through even when the window closes meanwhile.
    auto application = Gio::Application::get_default();
    // The hold keeps the application running until the background work ends; release comes after
    // done, even when done is skipped.
    if (application) application->hold();
    sigc::slot<void(Outcome)> to_window = sigc::track_obj(std::move(done), *this);
    run_in_background<Outcome>(std::move(operation),
                               [application, to_window](Outcome outcome) mutable {
                                   if (!to_window.empty()) to_window(std::move(outcome));
                                   if (application) application->release();
                               });
}

// Example: "cannot open Mail: no such file" is shown as "Cannot open Mail: no such file."; text
// already ending in '.' gets no second one.
void WebAppsWindow::tell(const std::string& text, bool problem) {
    notice_.set_message_type(problem ? Gtk::MESSAGE_ERROR : Gtk::MESSAGE_INFO);
    notice_text_.set_text(capitalised(text) + (text.ends_with('.') ? "" : "."));
    notice_.show();
}

// Taking the new dialog destroys the one held before, so only one is owned at a time.
void WebAppsWindow::show_dialog(std::unique_ptr<Gtk::Window> dialog) {
    dialog_ = std::move(dialog);
    auto* shown = dialog_.get();
    // Let go of it once it is closed, after its own handlers have run.
    shown->signal_hide().connect([this, shown] {
        // The release waits for idle because hide is usually called from the dialog's own response
        // handler, which must not be destroyed while it runs. If another dialog has replaced it
        // meanwhile, that one is left alone.
        Glib::signal_idle().connect_once([this, shown] {
            if (dialog_.get() == shown) {
                if (web_app_dialog_ == shown) web_app_dialog_ = nullptr;
                dialog_.reset();
            }
        });
    });
    shown->show();
}

void WebAppsWindow::on_add() {
    // No current web app means Add; every other web app may be shared with.
    auto dialog = std::make_unique<WebAppDialog>(*this, std::nullopt, names_but(web_apps_, {}),
                                                 default_icon_, places_.user.links_dir);
    dialog->signal_chosen().connect(
        [this](const WebAppChoice& choice) { on_chosen(choice, std::nullopt); });
    web_app_dialog_ = dialog.get();
    show_dialog(std::move(dialog));
}

void WebAppsWindow::on_edit() {
    const auto* web_app = selected();
    if (web_app == nullptr) return;
    const auto& summary = web_app->summary;
    WebAppDialog::Current current{summary.name, summary.address, web_app->icon,
                                  summary.shares_sign_in_with, summary.kept_sites};
    // The web app itself is left out so it cannot share its own sign-in, and its old name is
    // captured so on_chosen finds it even when it is renamed.
    auto dialog = std::make_unique<WebAppDialog>(*this, current, names_but(web_apps_, summary.name),
                                                 default_icon_, places_.user.links_dir);
    dialog->signal_chosen().connect(
        [this, name = summary.name](const WebAppChoice& choice) { on_chosen(choice, name); });
    web_app_dialog_ = dialog.get();
    show_dialog(std::move(dialog));
}

void WebAppsWindow::on_chosen(const WebAppChoice& choice,
                              const std::optional<std::string>& editing) {
    // The dialog asks nothing more while the change is made; on refusal refuse() tells it why.
    if (web_app_dialog_ != nullptr) web_app_dialog_->set_working(true);
    std::function<Outcome()> operation;
    if (!editing) {
        AddRequest request{
            choice.name,       choice.address, std::nullopt, false, choice.share_sign_in_with,
            choice.keep_in_app};
        // Only a Given icon sends a picture; Keep and Default both leave the new web app with the
        // default icon.
        if (choice.icon == WebAppChoice::Icon::Given) request.icon_png = choice.icon_png;
        operation = [places = places_, request] { return add_web_app(places, request); };
    } else {
        ChangeRequest request;
        request.name = *editing;
        // new_name is set only when the name changes, so an unchanged name is not a rename.
        if (choice.name != *editing) request.new_name = choice.name;
        request.address = choice.address;
        request.icon = choice.icon == WebAppChoice::Icon::Given     ? ChangeRequest::Icon::Given
                       : choice.icon == WebAppChoice::Icon::Default ? ChangeRequest::Icon::Default
                                                                    : ChangeRequest::Icon::Keep;
        request.icon_png = choice.icon_png;
        request.sign_in =
            choice.share_sign_in_with ? ChangeRequest::SignIn::Shared : ChangeRequest::SignIn::Own;
        // With its own sign-in the sign-in is Own and the name left empty.
        request.share_sign_in_with = choice.share_sign_in_with.value_or("");
        // The kept sites become those of the field, when they differ.
        std::vector<std::string> current_kept;
        for (const auto& web_app : web_apps_) {
            // The kept sites are found by the old name, as the list holds them.
            if (web_app.summary.name == *editing) current_kept = web_app.summary.kept_sites;
        }
        std::vector<std::string> kept;
        for (const auto& site : choice.keep_in_app)
            kept.push_back(named_site(site).value_or(site));
        // Example: stored [x] and field [x, y] sends open_in_browser [x] and keep_in_app [x, y];
        // equal lists send neither, so the kept sites are not touched.
        if (kept != current_kept) {
            request.open_in_browser = current_kept;
            request.keep_in_app = kept;
        }
        operation = [places = places_, request] { return change_web_app(places, request); };
    }
    // The new name is captured so that the reload selects the web app under it.
    run(std::move(operation), [this, name = choice.name](Outcome outcome) {
        if (!outcome.done()) {
            // A refusal goes to the dialog while it is still open, so the user can change the
            // answers; with the dialog gone it goes to the notice.
            if (web_app_dialog_ != nullptr) {
                web_app_dialog_->refuse(capitalised(outcome.message) + ".");
            } else {
                tell(outcome.message, true);
            }
            return;
        }
        // Hiding the dialog lets show_dialog let go of it at the next idle.
        if (web_app_dialog_ != nullptr) web_app_dialog_->hide();
        tell(outcome.message, false);
        select_next_ = name;
        reload();
    });
}

void WebAppsWindow::on_open() {
    const auto* web_app = selected();
    if (web_app == nullptr) return;
    // The desktop entry is used when it can be read, with the display's launch context; otherwise
    // the link is run directly, with the links folder as working directory. An error from either
    // is told in the notice.
    const LaunchFiles files(places_.user, web_app->summary.name);
    try {
        // As the desktop starts it, so that its start is announced to the desktop.
        if (auto entry = Gio::DesktopAppInfo::create_from_filename(files.desktop_entry)) {
            entry->launch(std::vector<Glib::RefPtr<Gio::File>>{},
                          get_display()->get_app_launch_context());
        } else {
            Glib::spawn_async(places_.user.links_dir, std::vector<std::string>{files.link});
        }
    } catch (const Glib::Error& error) {
        tell("cannot open " + web_app->summary.name + ": " + error.what(), true);
    }
}

void WebAppsWindow::on_export() {
    const auto* web_app = selected();
    if (web_app == nullptr) return;
    // Copied because a reload before the answer replaces web_apps_, which web_app points into.
    const std::string name = web_app->summary.name;
    auto chooser = std::make_unique<Gtk::FileChooserDialog>(*this, "Export " + name,
                                                            Gtk::FILE_CHOOSER_ACTION_SAVE);
    chooser->add_button("_Cancel", Gtk::RESPONSE_CANCEL);
    chooser->add_button("_Export", Gtk::RESPONSE_ACCEPT);
    chooser->set_default_response(Gtk::RESPONSE_ACCEPT);
    chooser->set_do_overwrite_confirmation(true);
    chooser->set_current_name(name + std::string(kWebAppFileSuffix));
    chooser->set_modal(true);
    auto* shown = chooser.get();
    shown->signal_response().connect([this, shown, name](int response) {
        // Cancel or closing the chooser gives an empty path, which ends here.
        const std::string path = response == Gtk::RESPONSE_ACCEPT ? shown->get_filename() : "";
        shown->hide();
        if (path.empty()) return;
        run(
            [places = places_, name, path] {
                const auto exported = export_web_app(places, name);
                if (!exported.outcome.done()) return exported.outcome;
                if (auto written = write_web_app_file(path, exported.text); !written.done())
                    return written;
                return Outcome(kDone, "Exported the web app \"" + name + "\" to " + path);
            },
            [this](Outcome outcome) { tell(outcome.message, !outcome.done()); });
    });
    show_dialog(std::move(chooser));
}

void WebAppsWindow::on_import() {
    auto chooser = std::make_unique<Gtk::FileChooserDialog>(*this, "Import a Web App",
                                                            Gtk::FILE_CHOOSER_ACTION_OPEN);
    chooser->add_button("_Cancel", Gtk::RESPONSE_CANCEL);
    chooser->add_button("_Import", Gtk::RESPONSE_ACCEPT);
    chooser->set_default_response(Gtk::RESPONSE_ACCEPT);
    auto web_app_files = Gtk::FileFilter::create();
    web_app_files->set_name("Web apps");
    web_app_files->add_pattern("*" + std::string(kWebAppFileSuffix));
    auto every_file = Gtk::FileFilter::create();
    every_file->set_name("Every file");
    every_file->add_pattern("*");
    chooser->add_filter(web_app_files);
    chooser->add_filter(every_file);
    chooser->set_modal(true);
    auto* shown = chooser.get();
    shown->signal_response().connect([this, shown](int response) {
        const std::string path = response == Gtk::RESPONSE_ACCEPT ? shown->get_filename() : "";
        shown->hide();
        // The first try never replaces; import_file asks before doing so.
        if (!path.empty()) import_file(path, false);
    });
    show_dialog(std::move(chooser));
}

// When the name is taken, the user is asked and, on Replace, the same file is imported again with
// replace set; Cancel is the default answer.
void WebAppsWindow::import_file(const std::string& path, bool replace) {
    run([places = places_, path,
         replace] { return import_web_app(places, path, std::nullopt, replace); },
        [this, path](Outcome outcome) {
            if (outcome.name_taken) {
                auto question = std::make_unique<Gtk::MessageDialog>(
                    *this, capitalised(outcome.message) + ".", false, Gtk::MESSAGE_QUESTION,
                    Gtk::BUTTONS_NONE, true);
                question->set_secondary_text("Replace it with the web app from " + path + "?");
                question->add_button("_Cancel", Gtk::RESPONSE_CANCEL);
                question->add_button("_Replace", Gtk::RESPONSE_OK);
                question->set_default_response(Gtk::RESPONSE_CANCEL);
                auto* shown = question.get();
                shown->signal_response().connect([this, shown, path](int response) {
                    shown->hide();
                    if (response == Gtk::RESPONSE_OK) import_file(path, true);
                });
                show_dialog(std::move(question));
                return;
            }
            // The list is reloaded only on success.
            tell(outcome.message, !outcome.done());
            if (outcome.done()) reload();
        });
}

void WebAppsWindow::on_remove() {
    const auto* web_app = selected();
    if (web_app == nullptr) return;
    const std::string name = web_app->summary.name;
    auto question =
        std::make_unique<Gtk::MessageDialog>(*this, "Remove the web app “" + name + "”?", false,
                                             Gtk::MESSAGE_QUESTION, Gtk::BUTTONS_NONE, true);
    question->set_secondary_text(
        "Its launcher goes from the desktop. Its settings, sign-in and web data stay, so that "
        "adding it again brings it back as it was, unless they go too.");
    auto* purge =
        Gtk::make_managed<Gtk::CheckButton>("_Delete its settings, sign-in and web data too", true);
    dynamic_cast<Gtk::Box*>(question->get_message_area())->pack_start(*purge, false, false);
    purge->show();
    question->add_button("_Cancel", Gtk::RESPONSE_CANCEL);
    question->add_button("_Remove", Gtk::RESPONSE_OK)
        ->get_style_context()
        ->add_class("destructive-action");
    // Cancel is the default, so Enter does not remove.
    question->set_default_response(Gtk::RESPONSE_CANCEL);
    auto* shown = question.get();
    shown->signal_response().connect([this, shown, purge, name](int response) {
        // Read before hiding, while the question still exists.
        const bool delete_data = purge->get_active();
        shown->hide();
        if (response != Gtk::RESPONSE_OK) return;
        run([places = places_, name,
             delete_data] { return remove_web_app(places, name, delete_data); },
            [this](Outcome outcome) {
                tell(outcome.message, !outcome.done());
                // Reloaded on failure too, so that the list shows whatever was left.
                reload();
            });
    });
    show_dialog(std::move(question));
}

}  // namespace vantor
