// The permission requests of one view's page, put to the user one after
// another. A request the policy answers (a kept answer, a harmless kind, a
// refused kind) is never put to the user; the user's Allow or Deny is kept by
// the policy, where it keeps answers of that kind (it keeps none for the
// screen: each request to share it is asked). A dismissed question, the page
// moving on to another page, or the prompt going answers nothing: WebKit is
// told no, which lets the page stop waiting, and nothing is kept, so the site
// asks again another time. What shows the question (the window's permission
// bar) follows signal_question_changed() and answers through answer().
//
// The page's automatic downloads (those it starts without the user's click
// or key) are such requests too: the first of a page goes on, as browsers let
// it; each further one waits behind the question whether the site may
// download several files, answered and kept as the others are.
// navigator.permissions.query is answered from the kept answers (while the
// page holds no frame of another origin: see WebView).
#pragma once

#include <sigc++/signal.h>
#include <sigc++/trackable.h>

#include <deque>
#include <functional>
#include <string>
#include <string_view>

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
    // The word of the answer that refuses it ("Deny", or "Block" for downloads).
    std::string_view refusal() const { return refusal_; }
    // Another question is to be put, or none any more.
    sigc::signal<void()>& signal_question_changed() { return question_changed_; }

    // The user's answer to the question on show.
    void answer(Choice choice);

  private:
    struct Waiting {
        std::function<void(Answer)> give;  // tells the page
        PermissionQuestion question;
    };

    void on_request(WebKitPermissionRequest* request);
    void on_download(std::function<void(bool go_on)> decide);
    void wait(Waiting waiting);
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
    std::string_view refusal_;
    int automatic_downloads_ = 0;  // of the page shown
    sigc::signal<void()> question_changed_;
};

}  // namespace vantor
