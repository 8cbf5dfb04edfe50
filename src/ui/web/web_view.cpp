#include "web/web_view.h"

#include <gdk/gdk.h>
#include <glibmm/miscutils.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <vector>

#include "address.h"
#include "error_page.h"
#include "web/compositing.h"
#include "web/welcome_page.h"

namespace vantor {

namespace {

// The settings every view of the program starts with.
void apply_settings(WebKitWebView* view) {
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    // WebKit composites pages with OpenGL. Done by a software rasteriser, that
    // costs far more time and memory than painting without it (the first
    // frame alone takes most of a second), so without a GPU the view paints
    // directly; with one it composites (WebGL, smooth scrolling, video).
    if (!use_compositing()) {
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    // Every request for a new window reaches the program, which lets it
    // through or refuses it by the pop-up switch.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
}

// Finding ignores letter case and goes round at the end, as browsers' does.
constexpr guint32 kFindOptions =
    WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

// The program's own script world: its scripts see each frame's document as
// it is, and nothing of the page's scripts, which can neither change what
// they read nor post to its message handler.
constexpr const char* kWorld = "vantor";
constexpr const char* kIconsChanged = "vantorIconsChanged";

// The top frame says when the page's icons may have changed: once it is
// parsed, and whenever its head changes, a quarter of a second apart at most.
// What they are is then read from each view (a window a page opened shares
// its opener's scripts and messages, so a message cannot say whose they are).
constexpr const char* kWatchIcons = R"js((() => {
  if (window !== window.top) return;
  let timer = 0;
  const tell = () => {
    timer = 0;
    window.webkit.messageHandlers.vantorIconsChanged.postMessage(0);
  };
  const later = () => { if (!timer) timer = setTimeout(tell, 250); };
  const watch = () => {
    tell();
    new MutationObserver(later).observe(document.head || document.documentElement, {
      subtree: true, childList: true, attributes: true,
      attributeFilter: ['href', 'rel', 'sizes', 'type']});
  };
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', watch, {once: true});
  } else {
    watch();
  }
})();)js";

// The icons the page names: [href, sizes, type] each.
constexpr const char* kReadIcons = R"js(Array.from(document.querySelectorAll(
    'link[rel~="icon" i], link[rel~="apple-touch-icon" i]'))
  .map((link) => [String(link.href), String(link.getAttribute('sizes') || ''),
                  String(link.getAttribute('type') || '')])
  .filter((link) => link[0].length <= 524288 && link[1].length <= 256 && link[2].length <= 256)
  .slice(0, 32))js";

// Whether the page holds a frame of another origin than its own, at any
// depth: one whose origin its top frame may not even read (another site's,
// a sandboxed one), or that it reads as another.
constexpr const char* kHoldsOtherOrigins = R"js((() => {
  const other = (parent) => {
    for (let i = 0; i < parent.frames.length; ++i) {
      const frame = parent.frames[i];
      try {
        if (frame.origin !== window.origin || other(frame)) return true;
      } catch (error) {
        return true;
      }
    }
    return false;
  };
  return other(window);
})())js";

// How many of the page's latest navigations are remembered for the
// downloads they may turn into.
constexpr std::size_t kRememberedNavigations = 64;

std::string without_fragment(std::string_view uri) {
    return std::string(uri.substr(0, uri.find('#')));
}

// Every view of the program, for a message of a content manager they share.
std::vector<WebView*>& every_view() {
    static std::vector<WebView*> views;
    return views;
}

// The texts of a script's array of arrays of texts.
std::vector<std::vector<std::string>> text_rows(JSCValue* value) {
    std::vector<std::vector<std::string>> rows;
    if (!jsc_value_is_array(value)) return rows;
    const auto count = [](JSCValue* array) {
        GObjectPtr<JSCValue> length(jsc_value_object_get_property(array, "length"));
        return jsc_value_is_number(length.get()) ? jsc_value_to_int32(length.get()) : 0;
    };
    const int row_count = std::min(count(value), 32);
    for (int i = 0; i < row_count; ++i) {
        GObjectPtr<JSCValue> row(jsc_value_object_get_property_at_index(value, guint(i)));
        std::vector<std::string> texts;
        const int columns = jsc_value_is_array(row.get()) ? std::min(count(row.get()), 8) : 0;
        for (int j = 0; j < columns; ++j) {
            GObjectPtr<JSCValue> cell(jsc_value_object_get_property_at_index(row.get(), guint(j)));
            GText text(jsc_value_is_string(cell.get()) ? jsc_value_to_string(cell.get()) : nullptr);
            texts.emplace_back(text ? text.get() : "");
        }
        rows.push_back(std::move(texts));
    }
    return rows;
}

}  // namespace

struct WebView::Engine {
    static WebKitUserContentManager* new_content_manager();
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
    static void on_ready_to_show(WebKitWebView*, gpointer self);
    static void on_close(WebKitWebView*, gpointer self);
    static void on_title(GObject*, GParamSpec*, gpointer self);
    static void on_capture(GObject*, GParamSpec*, gpointer self);
    static gboolean on_tls_error(WebKitWebView*, char* uri, GTlsCertificate*,
                                 GTlsCertificateFlags errors, gpointer self);
    static void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                              gpointer self);
    static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                                          gpointer self);
    static gboolean on_query_permission_state(WebKitWebView*, WebKitPermissionStateQuery* query,
                                              gpointer self);
    static gboolean on_show_notification(WebKitWebView*, WebKitNotification* notification,
                                         gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static void on_icons_changed(WebKitUserContentManager* manager, WebKitJavascriptResult*,
                                 gpointer);
    static void on_icons_read(GObject* view, GAsyncResult* result, gpointer presence);
    static void on_origins_read(GObject* view, GAsyncResult* result, gpointer data);
    static void on_mouse_target_changed(WebKitWebView*, WebKitHitTestResult* hit, guint modifiers,
                                        gpointer self);
    static void on_found_text(WebKitFindController*, guint count, gpointer self);
    static void on_failed_to_find_text(WebKitFindController*, gpointer self);
    static void on_counted_matches(WebKitFindController*, guint count, gpointer self);
};

namespace {

// The quark under which an engine's view knows its WebView.
GQuark view_quark() {
    static const GQuark quark = g_quark_from_static_string("vantor-web-view");
    return quark;
}

}  // namespace

// The content manager of a view and the windows its pages open (the engine
// gives those their opener's): the program's script, and its message.
WebKitUserContentManager* WebView::Engine::new_content_manager() {
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_in_world(manager, kIconsChanged,
                                                                         kWorld);
    WebKitUserScript* script = webkit_user_script_new_for_world(
        kWatchIcons, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, kWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
    // Heard once for the view and the windows its pages open, which share the
    // manager, for as long as the manager lives: whichever of them goes first,
    // the others still hear their pages' icons change. The handler finds the
    // views itself and holds nothing that could outlive them.
    g_signal_connect(manager, (std::string("script-message-received::") + kIconsChanged).c_str(),
                     G_CALLBACK(&on_icons_changed), nullptr);
    return manager;
}

WebView::WebView(WebKitWebContext* context)
    : WebView(WEBKIT_WEB_VIEW(
          g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                       adopt_ref(Engine::new_content_manager()).get(), nullptr))) {}

std::unique_ptr<WebView> WebView::related_to(WebView& opener) {
    auto view = std::unique_ptr<WebView>(
        new WebView(WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(opener.get()))));
    view->opener_ = opener.alive_;
    return view;
}

WebView::WebView(WebKitWebView* view)
    : view_(adopt_ref(view)), widget_(Glib::wrap(GTK_WIDGET(view_.get()))) {
    g_object_set_qdata(G_OBJECT(view_.get()), view_quark(), this);
    every_view().push_back(this);
    apply_settings(view_.get());
    connect_signals();
}

WebView* WebView::of(WebKitWebView* view) {
    return view != nullptr ? static_cast<WebView*>(g_object_get_qdata(G_OBJECT(view), view_quark()))
                           : nullptr;
}

WebView::~WebView() {
    // The page goes, and its capture with it.
    if (capture_.any()) {
        capture_ = {};
        capture_changed_.emit(capture_);
    }
    *alive_ = nullptr;
    g_object_set_qdata(G_OBJECT(view_.get()), view_quark(), nullptr);
    std::erase(every_view(), this);
    connections_.clear();
    // The engine finishes closing the page in a task of its own after the
    // widget is destroyed, and after a page was full screen that task still
    // reaches into the view: the view's memory is let go once it has run.
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer view) {
            g_object_unref(view);
            return gboolean(G_SOURCE_REMOVE);
        },
        view_.release(), nullptr);
}

void WebView::connect_signals() {
    // First of the view's handlers of decide-policy: it only takes note, and
    // the policy classes decide after it.
    connections_.emplace_back(view_.get(), "decide-policy", G_CALLBACK(&Engine::on_decide_policy),
                              this);
    connections_.emplace_back(view_.get(), "create", G_CALLBACK(&Engine::on_create), this);
    connections_.emplace_back(view_.get(), "ready-to-show", G_CALLBACK(&Engine::on_ready_to_show),
                              this);
    connections_.emplace_back(view_.get(), "close", G_CALLBACK(&Engine::on_close), this);
    connections_.emplace_back(view_.get(), "notify::title", G_CALLBACK(&Engine::on_title), this);
    connections_.emplace_back(view_.get(), "load-failed-with-tls-errors",
                              G_CALLBACK(&Engine::on_tls_error), this);
    connections_.emplace_back(view_.get(), "web-process-terminated",
                              G_CALLBACK(&Engine::on_terminated), this);
    connections_.emplace_back(view_.get(), "permission-request",
                              G_CALLBACK(&Engine::on_permission_request), this);
    connections_.emplace_back(view_.get(), "query-permission-state",
                              G_CALLBACK(&Engine::on_query_permission_state), this);
    connections_.emplace_back(view_.get(), "show-notification",
                              G_CALLBACK(&Engine::on_show_notification), this);
    connections_.emplace_back(view_.get(), "load-changed", G_CALLBACK(&Engine::on_load_changed),
                              this);
    for (const char* state : {"notify::camera-capture-state", "notify::microphone-capture-state",
                              "notify::display-capture-state"})
        connections_.emplace_back(view_.get(), state, G_CALLBACK(&Engine::on_capture), this);
    connections_.emplace_back(view_.get(), "mouse-target-changed",
                              G_CALLBACK(&Engine::on_mouse_target_changed), this);
    WebKitFindController* finder = webkit_web_view_get_find_controller(view_.get());
    connections_.emplace_back(finder, "found-text", G_CALLBACK(&Engine::on_found_text), this);
    connections_.emplace_back(finder, "failed-to-find-text",
                              G_CALLBACK(&Engine::on_failed_to_find_text), this);
    connections_.emplace_back(finder, "counted-matches", G_CALLBACK(&Engine::on_counted_matches),
                              this);
}

gboolean WebView::Engine::on_tls_error(WebKitWebView* view, char* uri, GTlsCertificate*,
                                       GTlsCertificateFlags errors, gpointer) {
    static constexpr std::pair<GTlsCertificateFlags, const char*> kReasons[] = {
        {G_TLS_CERTIFICATE_UNKNOWN_CA, "It is not signed by an authority this computer trusts."},
        {G_TLS_CERTIFICATE_BAD_IDENTITY, "It was made for another site."},
        {G_TLS_CERTIFICATE_NOT_ACTIVATED, "It is not valid yet."},
        {G_TLS_CERTIFICATE_EXPIRED, "It has expired."},
        {G_TLS_CERTIFICATE_REVOKED, "It has been revoked."},
        {G_TLS_CERTIFICATE_INSECURE, "It uses an insecure algorithm."},
        {G_TLS_CERTIFICATE_GENERIC_ERROR, "It could not be checked."},
    };
    std::vector<std::string> reasons;
    for (const auto& [flag, text] : kReasons) {
        if (errors & flag) reasons.emplace_back(text);
    }
    const GUriPtr parsed(g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr));
    const std::string host =
        parsed && g_uri_get_host(parsed.get()) ? g_uri_get_host(parsed.get()) : uri;
    // Shown in the failed page's place; nothing on it lets the page through.
    webkit_web_view_load_alternate_html(view, certificate_error_page(uri, host, reasons).c_str(),
                                        uri, nullptr);
    return TRUE;
}

void WebView::Engine::on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                    gpointer self) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;  // the program's own doing
    auto* web_view = static_cast<WebView*>(self);
    const gint64 now = g_get_monotonic_time();
    const bool crashed_recently =
        web_view->last_crash_ != 0 && now - web_view->last_crash_ < 60 * G_USEC_PER_SEC;
    web_view->last_crash_ = now;
    const std::string uri = web_view->uri();
    if (!crashed_recently) {
        // Once: a new web process takes over. Asked from the main loop, since
        // the view is still taking the old process down while this signal runs.
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) {
                webkit_web_view_reload(WEBKIT_WEB_VIEW(data));
                return gboolean(G_SOURCE_REMOVE);
            },
            g_object_ref(view), g_object_unref);
        return;
    }
    webkit_web_view_load_alternate_html(view, crash_error_page(uri).c_str(), uri.c_str(), nullptr);
}

gboolean WebView::Engine::on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                                                gpointer self) {
    auto* view = static_cast<WebView*>(self);
    // Camera, microphone, location, notifications and the like are never
    // granted without the user's say: with no one to ask, they are refused.
    if (view->permission_handler_) {
        view->permission_handler_(request);
    } else {
        webkit_permission_request_deny(request);
    }
    return TRUE;
}

// A query waiting for the look at the page's frames.
struct PendingQuery {
    std::weak_ptr<WebView*> view;
    WebKitPermissionStateQuery* query;  // a reference of its own
    std::string name;
};

gboolean WebView::Engine::on_query_permission_state(WebKitWebView* engine_view,
                                                    WebKitPermissionStateQuery* query,
                                                    gpointer self) {
    auto* view = static_cast<WebView*>(self);
    if (!view->permission_state_handler_) return FALSE;
    // The engine gives a frame's query the page's origin: before the page's
    // answer is given, the page must hold no frame of another origin, which
    // would hear it.
    const char* name = webkit_permission_state_query_get_name(query);
    auto* pending = new PendingQuery{view->alive_, webkit_permission_state_query_ref(query),
                                     name != nullptr ? name : ""};
    webkit_web_view_evaluate_javascript(engine_view, kHoldsOtherOrigins, -1, kWorld, nullptr,
                                        nullptr, &Engine::on_origins_read, pending);
    return TRUE;
}

void WebView::Engine::on_origins_read(GObject* source, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<PendingQuery> pending(static_cast<PendingQuery*>(data));
    GObjectPtr<JSCValue> value(
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr));
    const bool own_origin_only =
        value && jsc_value_is_boolean(value.get()) && !jsc_value_to_boolean(value.get());
    const auto alive = pending->view.lock();
    WebView* view = alive ? *alive : nullptr;
    std::optional<PermissionState> state;
    if (own_origin_only && view != nullptr && view->permission_state_handler_)
        state = view->permission_state_handler_(pending->name);
    webkit_permission_state_query_finish(pending->query, !state ? WEBKIT_PERMISSION_STATE_PROMPT
                                                         : *state == PermissionState::Granted
                                                             ? WEBKIT_PERMISSION_STATE_GRANTED
                                                             : WEBKIT_PERMISSION_STATE_DENIED);
    webkit_permission_state_query_unref(pending->query);
}

gboolean WebView::Engine::on_show_notification(WebKitWebView*, WebKitNotification* notification,
                                               gpointer self) {
    auto* view = static_cast<WebView*>(self);
    // Handled either way: WebKit's own way of showing it would bypass the program.
    if (view->notification_handler_) view->notification_handler_(notification);
    return TRUE;
}

void WebView::Engine::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* view = static_cast<WebView*>(self);
    view->has_shown_page_ = true;
    // The new page's icons count even where they read as the old one's.
    view->icon_links_read_ = false;
    view->page_changed_.emit();
}

gboolean WebView::Engine::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type, gpointer self) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    static_cast<WebView*>(self)->record_navigation(uri != nullptr ? uri : "",
                                                   webkit_navigation_action_is_user_gesture(action),
                                                   webkit_navigation_action_is_redirect(action));
    return FALSE;
}

void WebView::Engine::on_icons_changed(WebKitUserContentManager* manager, WebKitJavascriptResult*,
                                       gpointer) {
    // Which of the views that share the manager said so is not told: each
    // reads its own, and only a change counts.
    for (WebView* view : every_view()) {
        if (webkit_web_view_get_user_content_manager(view->get()) != manager) continue;
        webkit_web_view_evaluate_javascript(view->get(), kReadIcons, -1, kWorld, nullptr, nullptr,
                                            &Engine::on_icons_read,
                                            new std::weak_ptr<WebView*>(view->alive_));
    }
}

void WebView::Engine::on_icons_read(GObject* source, GAsyncResult* result, gpointer presence) {
    const std::unique_ptr<std::weak_ptr<WebView*>> weak(
        static_cast<std::weak_ptr<WebView*>*>(presence));
    GObjectPtr<JSCValue> value(
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr));
    const auto alive = weak->lock();
    if (!value || !alive || *alive == nullptr) return;
    WebView* view = *alive;
    std::vector<IconLink> links;
    for (auto& row : text_rows(value.get())) {
        row.resize(3);
        links.push_back({std::move(row[0]), std::move(row[1]), std::move(row[2])});
    }
    if (view->icon_links_read_ && links == view->icon_links_) return;
    view->icon_links_read_ = true;
    view->icon_links_ = links;
    view->icon_links_changed_.emit(std::move(links));
}

void WebView::record_navigation(const std::string& uri, bool user_gesture, bool redirect) {
    Navigation navigation{without_fragment(uri), user_gesture, false};
    if (!user_gesture) {
        // The engine keeps the user's gesture through a redirect, not the
        // program's load: a redirect right after it is the program's too.
        const auto loaded = std::find(program_loads_.begin(), program_loads_.end(), navigation.uri);
        if (redirect && !navigations_.empty() && navigations_.back().program) {
            navigation.program = true;
        } else if (!redirect && loaded != program_loads_.end()) {
            navigation.program = true;
            program_loads_.erase(loaded);
        }
    }
    if (navigations_.size() >= kRememberedNavigations) navigations_.erase(navigations_.begin());
    navigations_.push_back(std::move(navigation));
}

void WebView::expect_program_load(const std::string& uri) {
    if (program_loads_.size() >= 8) program_loads_.erase(program_loads_.begin());
    program_loads_.push_back(without_fragment(uri));
}

bool WebView::started_without_gesture(const std::string& uri) {
    const auto target = without_fragment(uri);
    const auto found = std::find_if(navigations_.begin(), navigations_.end(),
                                    [&](const Navigation& each) { return each.uri == target; });
    if (found == navigations_.end()) return false;
    const bool automatic = !found->user_gesture && !found->program;
    navigations_.erase(found);
    return automatic;
}

void WebView::consider_download(std::function<void(bool go_on)> decide) {
    // A window that never showed a page was opened for the download: the
    // page that opened it started it.
    if (!has_shown_page_) {
        if (const auto opener = opener_.lock(); opener && *opener != nullptr) {
            (*opener)->consider_download(std::move(decide));
            return;
        }
    }
    if (download_handler_) {
        download_handler_(std::move(decide));
    } else {
        decide(true);
    }
}

void WebView::set_favicon(Glib::RefPtr<Gdk::Pixbuf> icon) {
    favicon_ = std::move(icon);
    favicon_changed_.emit();
}

GtkWidget* WebView::Engine::on_create(WebKitWebView*, WebKitNavigationAction* action,
                                      gpointer self) {
    auto* view = static_cast<WebView*>(self);
    if (!view->create_handler_) return nullptr;
    WebView* created =
        view->create_handler_(*view, webkit_navigation_action_is_user_gesture(action));
    return created != nullptr ? GTK_WIDGET(created->get()) : nullptr;
}

void WebView::Engine::on_ready_to_show(WebKitWebView*, gpointer self) {
    static_cast<WebView*>(self)->ready_to_show_.emit();
}

void WebView::Engine::on_close(WebKitWebView*, gpointer self) {
    static_cast<WebView*>(self)->close_.emit();
}

void WebView::Engine::on_title(GObject*, GParamSpec*, gpointer self) {
    auto* view = static_cast<WebView*>(self);
    view->title_changed_.emit(view->title());
}

namespace {

CaptureState capture_state(WebKitMediaCaptureState state) {
    switch (state) {
        case WEBKIT_MEDIA_CAPTURE_STATE_ACTIVE:
            return CaptureState::On;
        case WEBKIT_MEDIA_CAPTURE_STATE_MUTED:
            return CaptureState::Paused;
        case WEBKIT_MEDIA_CAPTURE_STATE_NONE:
            break;
    }
    return CaptureState::Off;
}

}  // namespace

void WebView::Engine::on_capture(GObject*, GParamSpec*, gpointer self) {
    auto* view = static_cast<WebView*>(self);
    WebKitWebView* engine = view->view_.get();
    // The engine notifies all three states whenever one of them changes, and
    // some changes twice: only a real change is passed on.
    const Capture now{capture_state(webkit_web_view_get_camera_capture_state(engine)),
                      capture_state(webkit_web_view_get_microphone_capture_state(engine)),
                      capture_state(webkit_web_view_get_display_capture_state(engine))};
    if (now == view->capture_) return;
    view->capture_ = now;
    view->capture_changed_.emit(now);
}

void WebView::stop_capture() {
    // A state set to none cannot be set again: the page's tracks have ended.
    WebKitWebView* engine = view_.get();
    if (capture_.camera != CaptureState::Off)
        webkit_web_view_set_camera_capture_state(engine, WEBKIT_MEDIA_CAPTURE_STATE_NONE);
    if (capture_.microphone != CaptureState::Off)
        webkit_web_view_set_microphone_capture_state(engine, WEBKIT_MEDIA_CAPTURE_STATE_NONE);
    if (capture_.screen != CaptureState::Off)
        webkit_web_view_set_display_capture_state(engine, WEBKIT_MEDIA_CAPTURE_STATE_NONE);
}

void WebView::Engine::on_mouse_target_changed(WebKitWebView*, WebKitHitTestResult* hit, guint,
                                              gpointer self) {
    const char* uri = webkit_hit_test_result_context_is_link(hit)
                          ? webkit_hit_test_result_get_link_uri(hit)
                          : nullptr;
    static_cast<WebView*>(self)->link_hovered_.emit(uri != nullptr ? uri : "");
}

void WebView::Engine::on_found_text(WebKitFindController*, guint, gpointer self) {
    static_cast<WebView*>(self)->found_.emit();
}

void WebView::Engine::on_failed_to_find_text(WebKitFindController*, gpointer self) {
    static_cast<WebView*>(self)->not_found_.emit();
}

void WebView::Engine::on_counted_matches(WebKitFindController*, guint count, gpointer self) {
    static_cast<WebView*>(self)->matches_counted_.emit(count);
}

void WebView::find(const std::string& text, unsigned max_matches) {
    WebKitFindController* finder = webkit_web_view_get_find_controller(view_.get());
    webkit_find_controller_search(finder, text.c_str(), kFindOptions, max_matches);
    webkit_find_controller_count_matches(finder, text.c_str(), kFindOptions, max_matches);
}

void WebView::find_next() {
    webkit_find_controller_search_next(webkit_web_view_get_find_controller(view_.get()));
}

void WebView::find_previous() {
    webkit_find_controller_search_previous(webkit_web_view_get_find_controller(view_.get()));
}

void WebView::stop_finding() {
    webkit_find_controller_search_finish(webkit_web_view_get_find_controller(view_.get()));
}

void WebView::load_uri(const std::string& uri) {
    expect_program_load(uri);
    webkit_web_view_load_uri(view_.get(), uri.c_str());
}

void WebView::reload(bool bypass_cache) {
    expect_program_load(uri());
    if (bypass_cache)
        webkit_web_view_reload_bypass_cache(view_.get());
    else
        webkit_web_view_reload(view_.get());
}

bool WebView::go_back() {
    if (!webkit_web_view_can_go_back(view_.get())) return false;
    webkit_web_view_go_back(view_.get());
    return true;
}

bool WebView::go_forward() {
    if (!webkit_web_view_can_go_forward(view_.get())) return false;
    webkit_web_view_go_forward(view_.get());
    return true;
}

void WebView::set_zoom(double level) {
    webkit_web_view_set_zoom_level(view_.get(), level);
}

std::optional<Gdk::Rectangle> WebView::requested_geometry() const {
    WebKitWindowProperties* properties = webkit_web_view_get_window_properties(view_.get());
    GdkRectangle geometry{};
    webkit_window_properties_get_geometry(properties, &geometry);
    if (geometry.width <= 0 || geometry.height <= 0) return std::nullopt;
    return Gdk::Rectangle(&geometry);
}

std::string WebView::title() const {
    const char* title = webkit_web_view_get_title(view_.get());
    return title != nullptr ? title : "";
}

void WebView::show_address(std::string_view address, std::string_view launch) {
    const auto target = resolve_address(address);
    if (target.kind == Target::Kind::Uri) {
        load_uri(target.uri);
    } else {
        webkit_web_view_load_html(view_.get(), welcome_page(launch).c_str(), nullptr);
    }
}

namespace {

struct EditingCommand {
    std::string_view action;
    const char* command;
};

constexpr EditingCommand kEditingCommands[] = {
    {"cut", WEBKIT_EDITING_COMMAND_CUT},
    {"copy", WEBKIT_EDITING_COMMAND_COPY},
    {"paste", WEBKIT_EDITING_COMMAND_PASTE},
    {"delete", "Delete"},
    {"select-all", WEBKIT_EDITING_COMMAND_SELECT_ALL},
};

const EditingCommand* find_editing_command(std::string_view action) {
    for (const auto& entry : kEditingCommands) {
        if (entry.action == action) return &entry;
    }
    return nullptr;
}

}  // namespace

bool WebView::is_editing_command(std::string_view action) {
    return find_editing_command(action) != nullptr;
}

void WebView::execute_editing_command(std::string_view action) {
    if (const auto* entry = find_editing_command(action))
        webkit_web_view_execute_editing_command(view_.get(), entry->command);
}

bool WebView::secure() const {
    GTlsCertificate* certificate = nullptr;
    GTlsCertificateFlags errors{};
    return webkit_web_view_get_tls_info(view_.get(), &certificate, &errors) && errors == 0;
}

std::string WebView::uri() const {
    const char* uri = webkit_web_view_get_uri(view_.get());
    return uri != nullptr ? uri : "";
}

}  // namespace vantor
