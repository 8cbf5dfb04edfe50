// The permission requests of one page window's page, asked in that window's
// bar one after another. A request the policy answers (a kept answer, a
// harmless kind, a refused kind) never reaches the bar; the user's Allow or
// Deny is kept by the policy. Closing the bar, the page moving on to another
// page, or the window closing answers nothing: WebKit is told no, which lets
// the page stop waiting, and nothing is kept, so the site asks again another
// time.
#pragma once

#include <sigc++/trackable.h>
#include <webkit2/webkit2.h>

#include <deque>

#include "web/gobject_ptr.h"
#include "web/permission_bar.h"
#include "web/permission_policy.h"
#include "web/web_view.h"

namespace vantor {

class PermissionPrompt : public sigc::trackable {
  public:
    PermissionPrompt(WebView& view, PermissionPolicy& policy);
    ~PermissionPrompt();
    PermissionPrompt(const PermissionPrompt&) = delete;
    PermissionPrompt& operator=(const PermissionPrompt&) = delete;

    // The bar, for the window to place above the page.
    PermissionBar& bar() { return bar_; }

  private:
    struct Waiting {
        GObjectPtr<WebKitPermissionRequest> request;
        PermissionQuestion question;
    };

    void on_request(WebKitPermissionRequest* request);
    void on_bar_chosen(PermissionBar::Choice choice);
    void on_page_changed();
    void on_answers_changed();
    // Answers the waiting requests the question applies to, front first.
    void answer(const PermissionQuestion& question, Answer answer);
    // Shows the question of the first waiting request, or hides the bar.
    void ask_next();

    WebView& view_;
    PermissionPolicy& policy_;
    PermissionBar bar_;
    std::deque<Waiting> waiting_;
};

}  // namespace vantor
