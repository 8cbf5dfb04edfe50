/*
 * Tells in a bar when the navigation policy reports a link that left for the browser. Its buttons
 * turn into policy calls: open the link here, keep the site, or forget it.
 */
#include "windows/left_link_bar.h"

namespace vantor {

namespace {

constexpr int kOpenHere = 1;
constexpr int kAlwaysHere = 2;

}  // namespace

LeftLinkBar::LeftLinkBar(NavigationPolicy& policy, Gtk::Widget& page)
    : PageBar(page, "left-link-bar", Gtk::MESSAGE_INFO), policy_(policy) {
    open_here_ = add_button("Open _Here Instead", kOpenHere);
    open_here_->set_name("open-here");
    always_ = add_button("", kAlwaysHere);
    always_->set_name("always-open-here");
    always_->set_use_underline(false);
    add_close_button("Dismiss");
    policy_.signal_left_changed().connect(sigc::mem_fun(*this, &LeftLinkBar::on_left_changed));
}

void LeftLinkBar::on_left_changed() {
    // When the left link is cleared the bar goes, unless it is showing a failure to keep the site,
    // which stays until dismissed.
    if (policy_.left().empty()) {
        if (!telling_problem_) go();
        return;
    }
    telling_problem_ = false;
    set_message_type(Gtk::MESSAGE_INFO);
    open_here_->show();
    const auto site = policy_.left_site();
    always_->set_label("Always Open " + site + " Here");
    // With an empty site the Always button hides, leaving only Open Here.
    always_->set_visible(!site.empty());
    tell("Opened " + policy_.left_host() + " in your browser");
}

void LeftLinkBar::on_response(int response) {
    PageBar::on_response(response);
    if (response == kOpenHere) {
        policy_.open_left_here();
    } else if (response == kAlwaysHere) {
        const auto site = policy_.left_site();
        std::string error;
        // On failure the bar stays as a warning with only its close button. telling_problem_ keeps
        // a later cleared link from closing it.
        if (!policy_.keep_left_site(error)) {
            // The link opens here all the same; what could not be kept is told.
            telling_problem_ = true;
            open_here_->hide();
            always_->hide();
            set_message_type(Gtk::MESSAGE_WARNING);
            tell(site + " stays in the app for this run only: " + error);
            return;
        }
    } else {
        // Any other response, such as Dismiss, forgets the link.
        policy_.forget_left();
    }
    telling_problem_ = false;
    go();
}

}  // namespace vantor
