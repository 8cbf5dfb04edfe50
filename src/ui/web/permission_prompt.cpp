/*
 * Routes a view's permission requests and automatic downloads through the policy and, when the
 * policy cannot decide, into a queue whose front is the question on show. Each queued entry pairs
 * a callback that answers WebKit or the download with its question. wait appends entries, answer
 * and answer_all take them off, and ask_next republishes the front's text and refusal word and
 * emits the change signal. The policy's answers-changed signal drains entries whose answer is now
 * kept, and a page change or the prompt's destruction denies everything still waiting.
 */
#include "web/permission_prompt.h"

#include <webkit2/webkit2.h>

namespace vantor {

namespace {

// Tells WebKit the answer to its request.
std::function<void(Answer)> answering(WebKitPermissionRequest* request) {
    // Takes a reference of its own so that a request answered later from the queue is still alive;
    // the shared_ptr drops it when the last copy of the returned function goes.
    const std::shared_ptr<WebKitPermissionRequest> held(
        WEBKIT_PERMISSION_REQUEST(g_object_ref(request)),
        [](WebKitPermissionRequest* each) { g_object_unref(each); });
    // Copies of the function share the one reference, which matters because std::function must be
    // copyable.
    return [request = held](Answer answer) {
        if (answer == Answer::Allow) {
            webkit_permission_request_allow(request.get());
        } else {
            webkit_permission_request_deny(request.get());
        }
    };
}

}  // namespace

PermissionPrompt::PermissionPrompt(WebView& view, PermissionPolicy& policy)
    : view_(view), policy_(policy) {
    // These handlers capture this, so the destructor clears them before the object goes.
    view_.set_permission_handler([this](WebKitPermissionRequest* request) { on_request(request); });
    view_.set_permission_state_handler(
        [this](std::string_view name) { return policy_.state(name, view_.uri()); });
    view_.set_download_handler(
        [this](std::function<void(bool)> decide) { on_download(std::move(decide)); });
    view_.signal_page_changed().connect(sigc::mem_fun(*this, &PermissionPrompt::on_page_changed));
    policy_.signal_answers_changed().connect(
        sigc::mem_fun(*this, &PermissionPrompt::on_answers_changed));
}

PermissionPrompt::~PermissionPrompt() {
    view_.set_permission_handler(nullptr);
    view_.set_permission_state_handler(nullptr);
    view_.set_download_handler(nullptr);
    // Moves the queue out first so that a give which reenters this object finds it empty; each
    // request still waiting is denied so WebKit stops waiting.
    auto gone = std::move(waiting_);
    for (auto& waiting : gone)
        waiting.give(Answer::Deny);
}

void PermissionPrompt::on_request(WebKitPermissionRequest* request) {
    // A decided verdict is given at once and never shows a question; only Undecided is queued,
    // with the question the policy put.
    const auto verdict = policy_.consider(request, view_.uri());
    if (verdict.answer != Answer::Undecided) {
        answering(request)(verdict.answer);
        return;
    }
    wait({answering(request), verdict.question});
}

void PermissionPrompt::on_download(std::function<void(bool go_on)> decide) {
    // The page's first goes on, as in browsers: a site that offers one file
    // is not asked about.
    if (automatic_downloads_++ == 0) {
        decide(true);
        return;
    }
    // From the second download on, the policy decides; Undecided waits like any permission
    // request, its answer turned into a yes or no for the download.
    const auto verdict = policy_.consider_downloads(view_.uri());
    if (verdict.answer != Answer::Undecided) {
        decide(verdict.answer == Answer::Allow);
        return;
    }
    wait({[decide = std::move(decide)](Answer answer) { decide(answer == Answer::Allow); },
          verdict.question});
}

void PermissionPrompt::wait(Waiting waiting) {
    waiting_.push_back(std::move(waiting));
    // Only the first entry calls ask_next; later ones wait behind the question already shown.
    if (waiting_.size() == 1) ask_next();
}

void PermissionPrompt::answer(Choice choice) {
    // With nothing waiting, republishes the empty question so that whatever shows it can clear.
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
    automatic_downloads_ = 0;
    // The requests belong to the page that has gone.
    auto gone = std::move(waiting_);
    // A moved-from deque is valid but unspecified, so clearing puts it in a known empty state.
    waiting_.clear();
    for (auto& waiting : gone)
        waiting.give(Answer::Deny);
    // Publishes the now empty question.
    ask_next();
}

void PermissionPrompt::on_answers_changed() {
    std::deque<Waiting> still, answered;
    // Computed before the loop moves entries out. Only a change at the front needs a new question
    // shown.
    const bool front_answered =
        !waiting_.empty() && policy_.kept_answer(waiting_.front().question) != Answer::Undecided;
    for (auto& waiting : waiting_) {
        if (policy_.kept_answer(waiting.question) == Answer::Undecided) {
            still.push_back(std::move(waiting));
        } else {
            answered.push_back(std::move(waiting));
        }
    }
    waiting_ = std::move(still);
    // Told once the queue stands as it will: telling may start more requests.
    for (auto& waiting : answered)
        waiting.give(policy_.kept_answer(waiting.question));
    if (front_answered) ask_next();
}

void PermissionPrompt::answer_all(const PermissionQuestion& question, Answer given) {
    std::deque<Waiting> still, answered;
    for (auto& waiting : waiting_) {
        // Matches by question equality, so every waiting request with the same question is
        // answered, not only the front.
        if (waiting.question == question) {
            answered.push_back(std::move(waiting));
        } else {
            still.push_back(std::move(waiting));
        }
    }
    waiting_ = std::move(still);
    for (auto& waiting : answered)
        waiting.give(given);
    // Always republishes, since the front entry has been taken off.
    ask_next();
}

void PermissionPrompt::ask_next() {
    // Both come from the front entry; refusal_ keeps only a view of what refusal_word returns.
    question_ = waiting_.empty() ? std::string() : waiting_.front().question.text();
    refusal_ =
        waiting_.empty() ? std::string_view() : refusal_word(waiting_.front().question.kinds);
    question_changed_.emit();
}

}  // namespace vantor
