// The web view widget that shows a page: the program's one door to WebKit's
// view. The C signals every view needs are connected here, and what the
// program needs comes out as sigc++ signals and handlers. The policy classes
// beside it (navigation, find bar, printer, context menu) connect the signals
// of their own concern, each in one place.
#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/widget.h>
#include <sigc++/signal.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/gobject_ptr.h"
#include "web/web_context.h"

namespace vantor {

class WebView {
  public:
    // A view of its own in the context's session.
    explicit WebView(WebContext& context);
    // A view for a window that a page of `opener` asked for: the same session,
    // and window.opener kept.
    static std::unique_ptr<WebView> related_to(WebView& opener);
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // The gtkmm face of the view, to put into a container.
    Gtk::Widget& widget() { return *widget_; }
    WebKitWebView* get() const { return view_.get(); }

    // Shows an address as the user gave it: loaded as a browser's address bar
    // would, or the welcome page when it is no address.
    void show_address(std::string_view address, std::string_view launch);

    // The address of the page currently shown (empty before the first load).
    std::string uri() const;

    // The editing actions the view carries out on the page: "cut", "copy",
    // "paste", "delete" (the selection) and "select-all".
    static bool is_editing_command(std::string_view action);
    void execute_editing_command(std::string_view action);

    // A page asks for a new window. The handler gets whether the user's own
    // click or key led to it and returns the new window's view, or nullptr to
    // refuse the window.
    using CreateHandler = std::function<WebView*(WebView& opener, bool user_gesture)>;
    void set_create_handler(CreateHandler handler) { create_handler_ = std::move(handler); }

    // The page's window is ready to be shown with its content.
    sigc::signal<void()>& signal_ready_to_show() { return ready_to_show_; }
    // The page closed its window (window.close()).
    sigc::signal<void()>& signal_close() { return close_; }
    // The page's title changed.
    sigc::signal<void(std::string)>& signal_title_changed() { return title_changed_; }

    std::string title() const;

    // Permissions and notifications of the page.
    // A page asks for a permission (camera, location, notifications, ...). The
    // handler answers it now or later (taking a reference of its own to keep
    // it); without a handler every request is refused.
    using PermissionHandler = std::function<void(WebKitPermissionRequest*)>;
    void set_permission_handler(PermissionHandler handler) {
        permission_handler_ = std::move(handler);
    }
    // A page asks what a request would get (navigator.permissions.query, by
    // its name: "geolocation", "notifications", ...); nullopt leaves it to
    // WebKit, which says "prompt".
    using PermissionStateHandler =
        std::function<std::optional<WebKitPermissionState>(std::string_view name)>;
    void set_permission_state_handler(PermissionStateHandler handler) {
        permission_state_handler_ = std::move(handler);
    }
    // A page shows a notification; without a handler it is not shown.
    using NotificationHandler = std::function<void(WebKitNotification*)>;
    void set_notification_handler(NotificationHandler handler) {
        notification_handler_ = std::move(handler);
    }
    // Another page took the shown one's place (a load was committed).
    sigc::signal<void()>& signal_page_changed() { return page_changed_; }
    // The icon the page's site gives (its favicon), from WebKit's favicon
    // database; empty while the page has none.
    Glib::RefPtr<Gdk::Pixbuf> favicon() const;
    // The page's icon changed: it has one now, or has none any more.
    sigc::signal<void()>& signal_favicon_changed() { return favicon_changed_; }

  private:
    explicit WebView(WebKitWebView* view);  // takes the new (floating) view
    void connect_signals();
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
    static void on_ready_to_show(WebKitWebView*, gpointer self);
    static void on_close(WebKitWebView*, gpointer self);
    static void on_title(GObject*, GParamSpec*, gpointer self);
    static void on_favicon(GObject*, GParamSpec*, gpointer self);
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

    GObjectPtr<WebKitWebView> view_;
    Gtk::Widget* widget_;  // wrapper owned by the C widget
    CreateHandler create_handler_;
    sigc::signal<void()> ready_to_show_;
    sigc::signal<void()> close_;
    sigc::signal<void(std::string)> title_changed_;
    PermissionHandler permission_handler_;
    PermissionStateHandler permission_state_handler_;
    NotificationHandler notification_handler_;
    sigc::signal<void()> page_changed_;
    sigc::signal<void()> favicon_changed_;
    std::vector<SignalConnection> connections_;
    gint64 last_crash_ = 0;  // monotonic time of the last crash, in microseconds
};

}  // namespace vantor
