#include "web/permission_prompt.h"

#include <webkit2/webkit2.h>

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
    waiting_.push_back({share_ref(request), verdict.question});
    if (waiting_.size() == 1) ask_next();
}

void PermissionPrompt::answer(Choice choice) {
    if (waiting_.empty()) {
        ask_next();
        return;
    }
    const auto question = waiting_.front().question;
    if (!PermissionPolicy::keeps(question)) {
        // Holds for the requests waiting now, and nothing is kept.
        answer_all(question, choice == Choice::Allow ? Answer::Allow : Answer::Deny);
        return;
    }
    switch (choice) {
        case Choice::Allow:
            policy_.remember(question, Answer::Allow);  // answers this view's requests too
            break;
        case Choice::Deny:
            policy_.remember(question, Answer::Deny);
            break;
        case Choice::Dismiss:
            // The same question waiting again would only bring it back.
            answer_all(question, Answer::Deny);
            break;
    }
}

void PermissionPrompt::on_page_changed() {
    // The requests belong to the page that has gone.
    auto gone = std::move(waiting_);
    waiting_.clear();
    for (auto& waiting : gone)
        webkit_permission_request_deny(waiting.request.get());
    ask_next();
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

void PermissionPrompt::answer_all(const PermissionQuestion& question, Answer given) {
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
    question_ = waiting_.empty() ? std::string() : waiting_.front().question.text();
    question_changed_.emit();
}

}  // namespace vantor
