#include "web/navigation_policy.h"

#include <webkit2/webkit2.h>

#include "link_route.h"
#include "text.h"

namespace vantor {

struct NavigationPolicy::Engine {
    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static bool decide_navigation(NavigationPolicy& policy, WebKitWebView* view,
                                  WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    static bool decide_response(WebKitResponsePolicyDecision* decision);
};

NavigationPolicy::NavigationPolicy(WebView& view, OpenAddress open_outside,
                                   OpenAddress open_in_popup)
    : open_outside_(std::move(open_outside)),
      open_in_popup_(std::move(open_in_popup)),
      decide_policy_(view.get(), "decide-policy", G_CALLBACK(&Engine::on_decide_policy), this) {}

gboolean NavigationPolicy::Engine::on_decide_policy(WebKitWebView* view,
                                                    WebKitPolicyDecision* decision,
                                                    WebKitPolicyDecisionType type, gpointer self) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return decide_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    return decide_navigation(*static_cast<NavigationPolicy*>(self), view, decision, type);
}

bool NavigationPolicy::Engine::decide_navigation(NavigationPolicy& policy, WebKitWebView* view,
                                                 WebKitPolicyDecision* decision,
                                                 WebKitPolicyDecisionType type) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const char* page = webkit_web_view_get_uri(view);
    const bool link =
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    // The middle button and Ctrl ask a browser for a new tab: here, a new window.
    const bool asks_for_window =
        webkit_navigation_action_get_mouse_button(action) == 2 ||
        (webkit_navigation_action_get_modifiers(action) & GDK_CONTROL_MASK);
    Navigation navigation;
    navigation.app_address = policy.app_address_;
    navigation.page_address = page != nullptr ? page : "";
    navigation.target = target != nullptr ? target : "";
    navigation.link = link;
    navigation.user_gesture = webkit_navigation_action_is_user_gesture(action);
    navigation.redirect = webkit_navigation_action_is_redirect(action);
    navigation.new_window =
        type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || (link && asks_for_window);

    switch (route(navigation)) {
        case Route::Stay:
            return false;  // the engine goes on, or the next handler decides
        case Route::Popup:
            // A new window the page asks for comes through the view's "create"
            // signal once the navigation is let through; one the user asks for
            // with the middle button or Ctrl has no such way, and is opened here.
            if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return false;
            webkit_policy_decision_ignore(decision);
            policy.open_in_popup_(std::string(navigation.target));
            return true;
        case Route::Outside: {
            webkit_policy_decision_ignore(decision);
            // Launching the handler is the last thing this decision does: the
            // handler may take a moment to start.
            policy.open_outside_(std::string(navigation.target));
            return true;
        }
        case Route::Refuse:
            webkit_policy_decision_ignore(decision);
            return true;
    }
    return false;
}

bool NavigationPolicy::Engine::decide_response(WebKitResponsePolicyDecision* decision) {
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    const char* disposition =
        headers != nullptr ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    const bool attachment =
        disposition != nullptr && find_ascii_nocase(trim(disposition), "attachment") == 0;
    if (!attachment && webkit_response_policy_decision_is_mime_type_supported(decision))
        return false;
    webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
    return true;
}

}  // namespace vantor
