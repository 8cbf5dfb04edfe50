#include "web/web_view.h"

#include <gdk/gdk.h>
#include <glibmm/miscutils.h>
#include <webkit2/webkit2.h>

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

}  // namespace

struct WebView::Engine {
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
    static void on_ready_to_show(WebKitWebView*, gpointer self);
    static void on_close(WebKitWebView*, gpointer self);
    static void on_title(GObject*, GParamSpec*, gpointer self);
    static void on_favicon(GObject*, GParamSpec*, gpointer self);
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
    static void on_mouse_target_changed(WebKitWebView*, WebKitHitTestResult* hit, guint modifiers,
                                        gpointer self);
    static void on_found_text(WebKitFindController*, guint count, gpointer self);
    static void on_failed_to_find_text(WebKitFindController*, gpointer self);
    static void on_counted_matches(WebKitFindController*, guint count, gpointer self);
};

WebView::WebView(WebKitWebContext* context)
    : WebView(WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context))) {}

std::unique_ptr<WebView> WebView::related_to(WebView& opener) {
    return std::unique_ptr<WebView>(
        new WebView(WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(opener.get()))));
}

WebView::WebView(WebKitWebView* view)
    : view_(adopt_ref(view)), widget_(Glib::wrap(GTK_WIDGET(view_.get()))) {
    apply_settings(view_.get());
    connect_signals();
}

WebView::~WebView() {
    // The page goes, and its capture with it.
    if (capture_.any()) {
        capture_ = {};
        capture_changed_.emit(capture_);
    }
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
    connections_.emplace_back(view_.get(), "notify::favicon", G_CALLBACK(&Engine::on_favicon),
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

gboolean WebView::Engine::on_query_permission_state(WebKitWebView*,
                                                    WebKitPermissionStateQuery* query,
                                                    gpointer self) {
    auto* view = static_cast<WebView*>(self);
    if (!view->permission_state_handler_) return FALSE;
    const char* name = webkit_permission_state_query_get_name(query);
    const auto state = view->permission_state_handler_(name != nullptr ? name : "");
    if (!state) return FALSE;
    webkit_permission_state_query_finish(query, *state == PermissionState::Granted
                                                    ? WEBKIT_PERMISSION_STATE_GRANTED
                                                    : WEBKIT_PERMISSION_STATE_DENIED);
    return TRUE;
}

gboolean WebView::Engine::on_show_notification(WebKitWebView*, WebKitNotification* notification,
                                               gpointer self) {
    auto* view = static_cast<WebView*>(self);
    // Handled either way: WebKit's own way of showing it would bypass the program.
    if (view->notification_handler_) view->notification_handler_(notification);
    return TRUE;
}

void WebView::Engine::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<WebView*>(self)->page_changed_.emit();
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

void WebView::Engine::on_favicon(GObject*, GParamSpec*, gpointer self) {
    static_cast<WebView*>(self)->favicon_changed_.emit();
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
    webkit_web_view_load_uri(view_.get(), uri.c_str());
}

void WebView::reload(bool bypass_cache) {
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

Glib::RefPtr<Gdk::Pixbuf> WebView::favicon() const {
    cairo_surface_t* surface = webkit_web_view_get_favicon(view_.get());
    if (surface == nullptr || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return {};
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    if (width <= 0 || height <= 0) return {};
    return Glib::wrap(gdk_pixbuf_get_from_surface(surface, 0, 0, width, height));
}

std::string WebView::title() const {
    const char* title = webkit_web_view_get_title(view_.get());
    return title != nullptr ? title : "";
}

void WebView::show_address(std::string_view address, std::string_view launch) {
    const auto target = resolve_address(address);
    if (target.kind == Target::Kind::Uri) {
        webkit_web_view_load_uri(view_.get(), target.uri.c_str());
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

std::string WebView::uri() const {
    const char* uri = webkit_web_view_get_uri(view_.get());
    return uri != nullptr ? uri : "";
}

}  // namespace vantor
