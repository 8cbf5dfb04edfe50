/*
 * Shows the policy's pending outside-program question and returns the user's answer to the policy.
 * Open and Cancel answer it along with the check box's state, and any other response, such as the
 * close button, dismisses it. A change with no question hides the bar.
 */
#include "windows/open_with_bar.h"

namespace vantor {

namespace {

constexpr int kOpen = 1;
constexpr int kCancel = 2;

}  // namespace

OpenWithBar::OpenWithBar(NavigationPolicy& policy, Gtk::Widget& page)
    : PageBar(page, "open-with-bar", Gtk::MESSAGE_QUESTION), policy_(policy) {
    always_.set_name("open-with-always");
    always_.set_use_underline(false);
    dynamic_cast<Gtk::Container*>(get_content_area())->add(always_);
    always_.show();
    add_button("_Cancel", kCancel)->set_name("open-with-cancel");
    add_button("_Open", kOpen)->set_name("open-with-open");
    add_close_button("Decide later");
    policy_.signal_question_changed().connect(
        sigc::mem_fun(*this, &OpenWithBar::on_question_changed));
}

std::string OpenWithBar::question() const {
    return get_visible() ? std::string(text_.get_text()) : std::string();
}

void OpenWithBar::on_question_changed() {
    const auto& question = policy_.question();
    if (!question) {
        go();
        return;
    }
    // The box is cleared for each new question, so an earlier choice never carries over.
    always_.set_label("Always for " + question->scheme + " links in this app");
    always_.set_active(false);
    tell("Open this link with " + question->program + "?");
}

void OpenWithBar::on_response(int response) {
    // The base handling runs first; only then is the policy told.
    PageBar::on_response(response);
    if (response == kOpen || response == kCancel) {
        policy_.answer(response == kOpen, always_.get_active());
    } else {
        policy_.dismiss_question();
    }
}

}  // namespace vantor
