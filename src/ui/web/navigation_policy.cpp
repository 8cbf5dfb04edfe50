/*
 * Decides what each navigation or response in a view may do. A response is shown, or downloaded
 * when it is an attachment or a type the engine cannot show. A navigation's facts are gathered
 * into an Asked, joined with the page shown, the app address and the state of the current redirect
 * chain, and handed to route(). When an http address would go outside before the providers list is
 * read, the decision is held and taken again later with held set. Beside this, the class keeps the
 * address sent to the browser, a question about an outside scheme, the other site shown and the
 * last app page, and each one's signal fires when it changes.
 */
#include "web/navigation_policy.h"

#include <webkit2/webkit2.h>

#include "background.h"
#include "link_route.h"
#include "site.h"
#include "system/scheme_program.h"
#include "text.h"
#include "web/site_choices.h"

namespace vantor {

namespace {

std::string scheme_of(const std::string& uri) {
    const GText scheme(g_uri_parse_scheme(uri.c_str()));
    return scheme ? lower(scheme.get()) : std::string();
}

bool is_http(const std::string& uri) {
    const auto scheme = scheme_of(uri);
    return scheme == "http" || scheme == "https";
}

// The host an address gives when the site rule cannot read it (an odd
// encoding, say): what the user is told, never what decides.
std::string host_as_given(const std::string& uri) {
    // A relaxed parse; when there is no host, or it is empty, the whole address is returned.
    const GUriPtr parsed(g_uri_parse(uri.c_str(), G_URI_FLAGS_PARSE_RELAXED, nullptr));
    const char* host = parsed ? g_uri_get_host(parsed.get()) : nullptr;
    return host != nullptr && *host != '\0' ? host : uri;
}

}  // namespace

// The engine's question in full, copied into the held callback so that it can be decided again
// later with the same facts.
struct NavigationPolicy::Asked {
    WebKitPolicyDecisionType type;
    std::string target;
    bool link = false;
    bool user_gesture = false;
    bool redirect = false;
    bool new_window = false;
    std::optional<LinkActivations::Activation> activation;
};

struct NavigationPolicy::Engine {
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static bool decide_response(WebKitResponsePolicyDecision* decision);
    static gboolean on_input(GtkWidget*, GdkEvent*, gpointer self);
};

// shown_ starts from the page the view already has; look_at_page() runs last so that other_site_
// is right from the start.
NavigationPolicy::NavigationPolicy(WebView& view, WebSession& session, OpenAddress open_outside,
                                   OpenAddress open_in_popup)
    : view_(view),
      session_(session),
      open_outside_(std::move(open_outside)),
      open_in_popup_(std::move(open_in_popup)),
      shown_(view.uri()),
      decide_policy_(view.get(), "decide-policy", G_CALLBACK(&Engine::on_decide_policy), this),
      button_pressed_(view.get(), "button-press-event", G_CALLBACK(&Engine::on_input), this),
      key_pressed_(view.get(), "key-press-event", G_CALLBACK(&Engine::on_input), this) {
    view.signal_page_changed().connect(sigc::mem_fun(*this, &NavigationPolicy::on_page_changed));
    session.site_choices().signal_app_address_changed().connect(
        sigc::mem_fun(*this, &NavigationPolicy::look_at_page));
    look_at_page();
}

NavigationPolicy::~NavigationPolicy() {
    // Afterwards no later report is tagged with this view, and none pending for it can be taken.
    session_.site_choices().activations().forget(view_.get());
}

gboolean NavigationPolicy::Engine::on_input(GtkWidget*, GdkEvent*, gpointer self) {
    auto* policy = static_cast<NavigationPolicy*>(self);
    policy->session_.site_choices().activations().note_input(policy->view_.get());
    // FALSE lets the press go on to the view; it is noted before the click's report arrives.
    return FALSE;
}

gboolean NavigationPolicy::Engine::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                                    WebKitPolicyDecisionType type, gpointer self) {
    // Responses bypass the route rules: only showing or downloading is decided.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return decide_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    auto& policy = *static_cast<NavigationPolicy*>(self);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    Asked asked;
    asked.type = type;
    asked.target = target != nullptr ? target : "";
    asked.link =
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    asked.user_gesture = webkit_navigation_action_is_user_gesture(action);
    asked.redirect = webkit_navigation_action_is_redirect(action);
    // The middle button and Ctrl ask a browser for a new tab: here, a new window.
    const bool asks_for_window =
        webkit_navigation_action_get_mouse_button(action) == 2 ||
        (webkit_navigation_action_get_modifiers(action) & GDK_CONTROL_MASK);
    asked.new_window =
        type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || (asked.link && asks_for_window);
    // Only the user's own link click starts a new chain; redirects and script navigations keep
    // chain_ as it stands. in_frame holds only for a reported click in a subframe that opens in
    // that same frame. A click in an embedded site's frame with target _self gives true; the same
    // link with target _blank gives false.
    if (asked.link && asked.user_gesture && !asked.redirect) {
        // The user's navigation starts here; its redirects come as it goes on.
        asked.activation =
            policy.session_.site_choices().activations().take(policy.view_.get(), asked.target);
        policy.chain_ = {};
        policy.chain_.in_frame = asked.activation && !asked.activation->top_frame &&
                                 !asked.activation->leaves_frame && !asked.new_window;
    }
    // Not held: a false result lets the engine go on with its default.
    return policy.decide(decision, asked, false);
}

// True when this call took the decision (used, ignored or held), false to leave it to the engine.
// When held is set, the engine was already told it was handled, so a navigation let through must
// be used here.
bool NavigationPolicy::decide(WebKitPolicyDecision* decision, const Asked& asked, bool held) {
    auto& choices = session_.site_choices();
    Navigation navigation;
    navigation.app_address = choices.app_address();
    navigation.page_address = shown_;
    navigation.target = asked.target;
    navigation.link = asked.link;
    navigation.user_gesture = asked.user_gesture;
    navigation.redirect = asked.redirect;
    navigation.new_window = asked.new_window;
    if (asked.activation) {
        navigation.activation =
            LinkActivation{asked.activation->top_frame, asked.activation->frame_origin,
                           asked.activation->leaves_frame};
    }
    navigation.in_frame = chain_.in_frame;
    navigation.after_sign_in = chain_.signed_in;
    const Route where = route(navigation, choices.in_app_sites());

    // Only http addresses bound outside wait. The extra reference in the shared pointer keeps the
    // decision alive until the callback runs, and track_obj drops the callback once this object is
    // gone.
    if (where == Route::Outside && is_http(asked.target) && !choices.providers_known()) {
        // Whether it is a provider's page is known once their list is read,
        // which happens aside; the engine waits for the answer meanwhile.
        const std::shared_ptr<WebKitPolicyDecision> waiting(
            WEBKIT_POLICY_DECISION(g_object_ref(decision)), g_object_unref);
        choices.when_providers_known(
            sigc::track_obj([this, waiting, asked] { decide(waiting.get(), asked, true); }, *this));
        return true;
    }
    // The page's own request for a window, as against the middle button or Ctrl on a plain link.
    const bool new_window_action = asked.type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    switch (where) {
        case Route::SignIn:
            // Its redirects stay with it, wherever the provider sends them.
            chain_.signed_in = true;
            [[fallthrough]];
        case Route::Stay:
            // The engine goes on, or the next handler decides.
            if (held) webkit_policy_decision_use(decision);
            return held;
        case Route::Popup:
            // A new window the page asks for comes through the view's "create"
            // signal once the navigation is let through; one the user asks for
            // with the middle button or Ctrl has no such way, and is opened here.
            if (new_window_action) {
                if (held) webkit_policy_decision_use(decision);
                return held;
            }
            // The navigation itself is stopped and its address opened in a pop-up instead.
            webkit_policy_decision_ignore(decision);
            open_in_popup_(asked.target);
            return true;
        case Route::Outside:
            webkit_policy_decision_ignore(decision);
            if (!is_http(asked.target)) {
                // Schemes other than http go to the program that handles them, after the user says
                // so.
                ask_outside(asked.target);
                return true;
            }
            // Recorded first, so the page can tell which address went to the browser.
            set_left(asked.target);
            // Launching the browser is the last thing this decision does: it
            // may take a moment to start.
            open_outside_(asked.target);
            return true;
        case Route::Refuse:
            // Ignored with no notice and nothing opened.
            webkit_policy_decision_ignore(decision);
            return true;
    }
    // Reached only by a Route value outside the cases above.
    return held;
}

bool NavigationPolicy::Engine::decide_response(WebKitResponsePolicyDecision* decision) {
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    const char* disposition =
        headers != nullptr ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    // Only a header that begins with attachment counts: "attachment; filename=a.pdf" is
    // downloaded, while "inline" is shown if the type is supported.
    const bool attachment =
        disposition != nullptr && find_ascii_nocase(trim(disposition), "attachment") == 0;
    if (!attachment && webkit_response_policy_decision_is_mime_type_supported(decision))
        return false;
    webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
    return true;
}

void NavigationPolicy::ask_outside(const std::string& uri) {
    const auto scheme = scheme_of(uri);
    // An address with no scheme is neither asked about nor opened.
    if (scheme.empty()) return;
    if (const auto kept = session_.site_choices().scheme_answer(scheme)) {
        // A remembered no opens nothing and asks nothing.
        if (*kept) open_outside_(uri);
        return;
    }
    // The desktop's files say which program it is; they are read aside.
    const unsigned asking = ++lookups_;
    run_in_background<std::string>(
        [scheme] { return program_for_scheme(scheme); },
        sigc::track_obj(
            [this, asking, uri, scheme](std::string program) {
                // Nothing on this computer opens such links: there is nothing to ask.
                if (asking != lookups_ || program.empty()) return;
                set_question(OutsideQuestion{uri, scheme, std::move(program)});
            },
            *this));
}

void NavigationPolicy::set_question(std::optional<OutsideQuestion> question) {
    // Clearing a question when none is set emits nothing; any other call emits.
    if (!question && !question_) return;
    question_ = std::move(question);
    question_changed_.emit();
}

void NavigationPolicy::answer(bool open, bool always) {
    if (!question_) return;
    // Copied first, because set_question() clears question_.
    const auto question = *question_;
    set_question(std::nullopt);
    if (always) {
        std::string error;
        if (!session_.site_choices().remember_scheme_answer(question.scheme, open, error)) {
            // Failing to save only warns: the answer still applies now.
            g_warning("The answer for %s: links holds for this run only: %s",
                      question.scheme.c_str(), error.c_str());
        }
    }
    if (open) open_outside_(question.uri);
}

void NavigationPolicy::dismiss_question() {
    set_question(std::nullopt);
}

void NavigationPolicy::set_left(std::string uri) {
    left_ = std::move(uri);
    left_changed_.emit();
}

std::string NavigationPolicy::left_host() const {
    // Empty when no address was sent to the browser.
    if (left_.empty()) return {};
    if (const auto host = site_host(left_)) return host->host;
    // When the site rule cannot read the address, its host is shown as written.
    return host_as_given(left_);
}

std::string NavigationPolicy::left_site() const {
    const auto host = site_host(left_);
    return host ? host->site : std::string();
}

void NavigationPolicy::open_left_here() {
    // Copied first, because forget_left() empties left_.
    const auto uri = left_;
    forget_left();
    // The program's own load: the rule lets it in, and the redirects after it.
    if (!uri.empty()) view_.load_uri(uri);
}

bool NavigationPolicy::keep_left_site(std::string& error) {
    const auto site = left_site();
    // An address with no readable site counts as kept; the page opens here whether or not keeping
    // succeeded.
    const bool kept = site.empty() || session_.site_choices().keep_site(site, error);
    open_left_here();
    return kept;
}

void NavigationPolicy::forget_left() {
    if (!left_.empty()) set_left({});
}

void NavigationPolicy::on_page_changed() {
    shown_ = view_.uri();
    // What was told or asked about the page before is past.
    forget_left();
    // Any lookup still running for the old page is dropped when it returns.
    ++lookups_;
    set_question(std::nullopt);
    look_at_page();
}

void NavigationPolicy::look_at_page() {
    const auto& app = session_.site_choices().app_address();
    std::optional<OtherSite> other;
    // With no readable app site there is no app page to return to and no other site to report.
    if (!site_of(app)) {
        last_app_page_.clear();
    } else if (same_site(shown_, app)) {
        last_app_page_ = shown_;
    } else {
        // A remembered page that is no longer on the app's site, as after the app address changed,
        // is forgotten.
        if (!last_app_page_.empty() && !same_site(last_app_page_, app)) last_app_page_.clear();
        if (const auto host = site_host(shown_)) {
            // Secure is taken from the view only when the site rule can read the host.
            other = OtherSite{host->host, host->site, view_.secure()};
        } else if (is_http(shown_)) {
            // An http address the rule cannot read gives its host as written, no site, and not
            // secure; a page that is not http, such as a blank page, reports no other site.
            other = OtherSite{host_as_given(shown_), {}, false};
        }
    }
    // The signal fires only when the reported site changes.
    if (other == other_site_) return;
    other_site_ = std::move(other);
    other_site_changed_.emit();
}

void NavigationPolicy::back_to_app() {
    const auto& app = session_.site_choices().app_address();
    // The last app page is preferred, then the app address itself; when both are empty nothing
    // loads.
    const auto& address = last_app_page_.empty() ? app : last_app_page_;
    if (!address.empty()) view_.load_uri(address);
}

}  // namespace vantor
