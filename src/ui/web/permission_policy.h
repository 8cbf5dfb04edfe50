// What the permission requests of a launch name's pages get. Notifications,
// camera, microphone and location are asked of the user once per site and the
// answer kept. Sharing the screen is asked every time and never kept, either
// way: what it shows is whatever is on the screen at that moment, so a yes
// given for one call cannot stand for the next (browsers ask every time too),
// and an answer kept by an older version counts for nothing. Pointer lock is
// allowed, as browsers allow it without asking (Escape gives the pointer
// back); the names of the camera and microphone devices are given to a site
// that may use one of them; every other kind (clipboard reading, DRM key
// systems, storage access for other sites, ...) is refused. Whether a site may
// download several files without the user's click (automatic downloads) is
// asked once per site and kept like the first kinds. A page without a site of
// its own (the welcome page, a local file, about:blank) gets nothing. Shared
// by every page window of the launch
// name, so an answer given in one counts in all.
#pragma once

#include <sigc++/signal.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gobject_ptr.h"
#include "site_permission_store.h"
#include "site_permissions.h"
#include "web/engine_types.h"
#include "web/web_view.h"

namespace vantor {

// What the user is asked: kinds of permission for one site.
struct PermissionQuestion {
    std::string origin;
    std::vector<Permission> kinds;
    bool operator==(const PermissionQuestion&) const = default;

    // In plain words, the site named by its host: "mail.example.org wants to
    // show notifications".
    std::string text() const { return permission_question(site_name(origin), kinds); }
};

class PermissionPolicy {
  public:
    // The answers are kept in the file at file_path; the context learns the
    // kept notification answers for every web process it starts.
    PermissionPolicy(WebKitWebContext* context, std::string file_path);
    ~PermissionPolicy();
    PermissionPolicy(const PermissionPolicy&) = delete;
    PermissionPolicy& operator=(const PermissionPolicy&) = delete;

    // What a request of the page at page_uri gets now: Allow or Deny, or
    // Undecided with the question to ask the user.
    struct Verdict {
        Answer answer;
        PermissionQuestion question;
    };
    Verdict consider(WebKitPermissionRequest* request, const std::string& page_uri);
    // What a further automatic download of the page at page_uri gets: as
    // kept for its site, Undecided with the question, or Deny for a page
    // without a site of its own.
    Verdict consider_downloads(const std::string& page_uri);

    // The kept answer to a question, as of the last look at the file: Deny
    // when a kind asked is denied, Allow when every kind is allowed; always
    // Undecided for a question that is never kept.
    Answer kept_answer(const PermissionQuestion& question) const;
    // Whether the answer to a question is kept (false for the screen).
    static bool keeps(const PermissionQuestion& question);

    // Keeps the user's answer to a question for every kind it asks, then
    // tells every window (signal_answers_changed), whose waiting requests may
    // now have their answer.
    void remember(const PermissionQuestion& question, Answer answer);
    sigc::signal<void()>& signal_answers_changed() { return answers_changed_; }

    // What navigator.permissions.query says for a permission of the page at
    // page_uri: granted or denied as kept; nullopt (WebKit says "prompt") for
    // a permission not decided or not asked of the user.
    std::optional<WebView::PermissionState> state(std::string_view name,
                                                  const std::string& page_uri);

  private:
    // Takes the answers from the file. The file is the truth, so answers given
    // in another copy of the launch name, or forgotten by deleting the file,
    // count at once. A file that cannot be read leaves the answers of this run.
    void refresh();
    static void on_initialize_notification_permissions(WebKitWebContext* context, gpointer self);

    SitePermissionStore store_;
    SiteAnswers answers_;
    bool warned_ = false;
    sigc::signal<void()> answers_changed_;
    SignalConnection initialize_notification_permissions_;
};

}  // namespace vantor
