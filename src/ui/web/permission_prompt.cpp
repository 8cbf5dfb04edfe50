#include "web/permission_prompt.h"

#include <gtkmm/window.h>

namespace vantor {

namespace {

void give(WebKitPermissionRequest* request, Answer answer) {
    if (answer == Answer::Allow) {
        webkit_permission_request_allow(request);
    } else {
        webkit_permission_request_deny(request);
    }
}

}  // namespace

PermissionPrompt::PermissionPrompt(WebView& view, PermissionPolicy& policy)
    : view_(view), policy_(policy) {
    view_.set_permission_handler([this](WebKitPermissionRequest* request) { on_request(request); });
    view_.set_permission_state_handler(
        [this](std::string_view name) { return policy_.state(name, view_.uri()); });
    view_.signal_page_changed().connect(sigc::mem_fun(*this, &PermissionPrompt::on_page_changed));
    policy_.signal_answers_changed().connect(
        sigc::mem_fun(*this, &PermissionPrompt::on_answers_changed));
    bar_.signal_chosen().connect(sigc::mem_fun(*this, &PermissionPrompt::on_bar_chosen));
}

PermissionPrompt::~PermissionPrompt() {
    view_.set_permission_handler(nullptr);
    view_.set_permission_state_handler(nullptr);
    for (auto& waiting : waiting_)
        webkit_permission_request_deny(waiting.request.get());
}

void PermissionPrompt::on_request(WebKitPermissionRequest* request) {
    const auto verdict = policy_.consider(request, view_.uri());
    if (verdict.answer != Answer::Undecided) {
        give(request, verdict.answer);
        return;
    }
    waiting_.push_back({GObjectPtr<WebKitPermissionRequest>(
                            static_cast<WebKitPermissionRequest*>(g_object_ref(request))),
                        verdict.question});
    if (waiting_.size() == 1) ask_next();
}

void PermissionPrompt::on_bar_chosen(PermissionBar::Choice choice) {
    if (waiting_.empty()) {
        bar_.hide();
        return;
    }
    const auto question = waiting_.front().question;
    switch (choice) {
        case PermissionBar::Choice::Allow:
            policy_.remember(question, Answer::Allow);  // answers this window's requests too
            break;
        case PermissionBar::Choice::Deny:
            policy_.remember(question, Answer::Deny);
            break;
        case PermissionBar::Choice::Dismiss:
            // The same question waiting again would only bring the bar back.
            answer(question, Answer::Deny);
            break;
    }
}

void PermissionPrompt::on_page_changed() {
    // The requests belong to the page that has gone.
    auto gone = std::move(waiting_);
    waiting_.clear();
    for (auto& waiting : gone)
        webkit_permission_request_deny(waiting.request.get());
    bar_.hide();
}

void PermissionPrompt::on_answers_changed() {
    std::deque<Waiting> still;
    const bool front_answered =
        !waiting_.empty() && policy_.kept_answer(waiting_.front().question) != Answer::Undecided;
    for (auto& waiting : waiting_) {
        const auto kept = policy_.kept_answer(waiting.question);
        if (kept == Answer::Undecided) {
            still.push_back(std::move(waiting));
        } else {
            give(waiting.request.get(), kept);
        }
    }
    waiting_ = std::move(still);
    if (front_answered) ask_next();
}

void PermissionPrompt::answer(const PermissionQuestion& question, Answer given) {
    std::deque<Waiting> still;
    for (auto& waiting : waiting_) {
        if (waiting.question == question) {
            give(waiting.request.get(), given);
        } else {
            still.push_back(std::move(waiting));
        }
    }
    waiting_ = std::move(still);
    ask_next();
}

void PermissionPrompt::ask_next() {
    if (waiting_.empty()) {
        // A button of the bar that had the keyboard gives it back to the page,
        // where the Edit menu's commands and the page's keys work.
        auto* window = dynamic_cast<Gtk::Window*>(bar_.get_toplevel());
        Gtk::Widget* focus = window != nullptr ? window->get_focus() : nullptr;
        const bool focus_in_bar = focus != nullptr && focus->is_ancestor(bar_);
        bar_.hide();
        if (focus_in_bar) view_.widget().grab_focus();
        return;
    }
    bar_.ask(waiting_.front().question.text());
}

}  // namespace vantor
