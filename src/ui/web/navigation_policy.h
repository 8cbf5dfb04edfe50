// What the program does with a view's navigations and responses, the same in
// every window, pop-ups included: a link the user follows to another site
// opens in the system's browser while the window stays on its page, unless
// it is a sign-in that comes back to the app, a page of a well-known identity
// provider or a site the app keeps (link_route.h has the rule, decided again
// at each redirect); a link on the site that asks for a new window opens a
// pop-up window; a link to an outside program (mailto:, vnc:, ...) that the
// user activated is put to the user first, unless an answer for its scheme
// is kept; a response the view cannot show, or one the server marks as an
// attachment, becomes a download.
//
// What the window's bars show of it comes out as state and signals: the page
// of another site the view shows, the link that just left for the browser,
// and the question about an outside program.
#pragma once

#include <sigc++/signal.h>
#include <sigc++/trackable.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gobject_ptr.h"
#include "web/web_session.h"
#include "web/web_view.h"

namespace vantor {

class NavigationPolicy : public sigc::trackable {
  public:
    // open_outside hands an address to the system; open_in_popup opens one in a
    // new pop-up window of the program.
    using OpenAddress = std::function<void(const std::string& uri)>;
    NavigationPolicy(WebView& view, WebSession& session, OpenAddress open_outside,
                     OpenAddress open_in_popup);
    ~NavigationPolicy();
    NavigationPolicy(const NavigationPolicy&) = delete;
    NavigationPolicy& operator=(const NavigationPolicy&) = delete;

    // The page the view shows, when it is not on the app's site.
    struct OtherSite {
        // The host as the site rule reads it (lower case, an IDN in its
        // ASCII form), or as the address gives it when it cannot be judged.
        std::string host;
        std::string site;     // the end of host that is its site; empty when it cannot be judged
        bool secure = false;  // HTTPS, with a certificate the system trusts
        bool operator==(const OtherSite&) const = default;
    };
    // nullopt while the page is on the app's site, or has no site, or the app
    // has no address.
    const std::optional<OtherSite>& other_site() const { return other_site_; }
    sigc::signal<void()>& signal_other_site_changed() { return other_site_changed_; }
    // The app's name, as the way back names it.
    const std::string& app_name() const { return session_.app_name(); }
    // Shows the last page of the app's site that the view showed, or else the
    // app's address.
    void back_to_app();

    // The address of the link that just left for the browser; empty when none
    // is to be told of (another page came, or the user dismissed it).
    const std::string& left() const { return left_; }
    // Its host, as the user is told, and its site; empty when it has no site
    // that can be kept.
    std::string left_host() const;
    std::string left_site() const;
    sigc::signal<void()>& signal_left_changed() { return left_changed_; }
    // Opens the link that left in this view after all, this once.
    void open_left_here();
    // Keeps the site of the link that left in the app from now on, and opens
    // the link here. False, with the reason, when the site is kept for this
    // run alone.
    bool keep_left_site(std::string& error);
    void forget_left();

    // A link to an outside program waiting for the user's word.
    struct OutsideQuestion {
        std::string uri;
        std::string scheme;   // lower case, without ":"
        std::string program;  // the desktop's program for it, by its name
    };
    const std::optional<OutsideQuestion>& question() const { return question_; }
    sigc::signal<void()>& signal_question_changed() { return question_changed_; }
    // The user's answer: open the link or not, and whether the answer holds
    // for every link of its scheme in this app from now on.
    void answer(bool open, bool always);
    // Leaves the question unanswered: the link is not opened.
    void dismiss_question();

  private:
    // The engine's questions, in its own types.
    struct Engine;
    // What a navigation asks, taken out of the engine's decision.
    struct Asked;
    // How the user's navigation in progress (with its redirects) was let in.
    struct Chain {
        bool in_frame = false;
        bool signed_in = false;
    };

    bool decide(WebKitPolicyDecision* decision, const Asked& asked, bool held);
    void ask_outside(const std::string& uri);
    void on_page_changed();
    // Sees whether the page shown is on the app's site.
    void look_at_page();
    void set_left(std::string uri);
    void set_question(std::optional<OutsideQuestion> question);

    WebView& view_;
    WebSession& session_;
    OpenAddress open_outside_;
    OpenAddress open_in_popup_;
    std::string shown_;          // the page the view shows (committed)
    std::string last_app_page_;  // the last page of the app's site it showed
    Chain chain_;
    std::optional<OtherSite> other_site_;
    std::string left_;
    std::optional<OutsideQuestion> question_;
    unsigned lookups_ = 0;  // the program looked up last, so that older answers are dropped
    sigc::signal<void()> other_site_changed_;
    sigc::signal<void()> left_changed_;
    sigc::signal<void()> question_changed_;
    SignalConnection decide_policy_;
    SignalConnection button_pressed_;
    SignalConnection key_pressed_;
};

}  // namespace vantor
