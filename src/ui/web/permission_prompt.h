// The permission requests of one view's page, put to the user one after
// another. A request the policy answers (a kept answer, a harmless kind, a
// refused kind) is never put to the user; the user's Allow or Deny is kept by
// the policy, where it keeps answers of that kind (it keeps none for the
// screen: each request to share it is asked). A dismissed question, the page
// moving on to another page, or the prompt going answers nothing: WebKit is
// told no, which lets the page stop waiting, and nothing is kept, so the site
// asks again another time. What shows the question (the window's permission
// bar) follows signal_question_changed() and answers through answer().
#pragma once

#include <sigc++/signal.h>
#include <sigc++/trackable.h>

#include <deque>
#include <string>

#include "gobject_ptr.h"
#include "web/engine_types.h"
#include "web/permission_policy.h"
#include "web/web_view.h"

namespace vantor {

class PermissionPrompt : public sigc::trackable {
  public:
    enum class Choice { Allow, Deny, Dismiss };

    PermissionPrompt(WebView& view, PermissionPolicy& policy);
    ~PermissionPrompt();
    PermissionPrompt(const PermissionPrompt&) = delete;
    PermissionPrompt& operator=(const PermissionPrompt&) = delete;

    // The question to put to the user now, in plain words; empty while none
    // is waiting.
    const std::string& question() const { return question_; }
    // Another question is to be put, or none any more.
    sigc::signal<void()>& signal_question_changed() { return question_changed_; }

    // The user's answer to the question on show.
    void answer(Choice choice);

  private:
    struct Waiting {
        GObjectPtr<WebKitPermissionRequest> request;
        PermissionQuestion question;
    };

    void on_request(WebKitPermissionRequest* request);
    void on_page_changed();
    void on_answers_changed();
    // Answers the waiting requests the question applies to, front first.
    void answer_all(const PermissionQuestion& question, Answer answer);
    // Puts the question of the first waiting request, or none.
    void ask_next();

    WebView& view_;
    PermissionPolicy& policy_;
    std::deque<Waiting> waiting_;
    std::string question_;
    sigc::signal<void()> question_changed_;
};

}  // namespace vantor
