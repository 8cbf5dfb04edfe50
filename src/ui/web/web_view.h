// The web view widget that shows a page: the program's one door to WebKit's
// view. The C signals every view needs are connected here, and what windows
// and bars need comes out as methods and sigc++ signals; the engine's own
// types stay inside this folder. The policy classes beside it (navigation,
// permissions, notifications, printing, the context menu) connect the signals
// of their own concern, each in one place.
#pragma once

#include <gdkmm/pixbuf.h>
#include <gdkmm/rectangle.h>
#include <gtkmm/widget.h>
#include <sigc++/signal.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gobject_ptr.h"
#include "web/capture.h"
#include "web/engine_types.h"

namespace vantor {

class WebView {
  public:
    // A view of its own in the context's session; WebSession makes views.
    explicit WebView(WebKitWebContext* context);
    // A view for a window that a page of `opener` asked for: the same session,
    // and window.opener kept.
    static std::unique_ptr<WebView> related_to(WebView& opener);
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // The gtkmm face of the view, to put into a container.
    Gtk::Widget& widget() { return *widget_; }
    // The engine's view, for the classes of this folder (and tests) that
    // speak to the engine themselves.
    WebKitWebView* get() const { return view_.get(); }

    // Shows an address as the user gave it: loaded as a browser's address bar
    // would, or the welcome page when it is no address.
    void show_address(std::string_view address, std::string_view launch);
    // Loads an address as it is.
    void load_uri(const std::string& uri);

    // The address of the page currently shown (empty before the first load).
    std::string uri() const;
    std::string title() const;

    // The page's history and its loading.
    void reload(bool bypass_cache = false);
    // Go back or forward one page; false when there is no page there.
    bool go_back();
    bool go_forward();

    // The page's zoom, 1.0 being 100 %.
    void set_zoom(double level);

    // The editing actions the view carries out on the page: "cut", "copy",
    // "paste", "delete" (the selection) and "select-all".
    static bool is_editing_command(std::string_view action);
    void execute_editing_command(std::string_view action);

    // Finding text in the page, ignoring letter case and going round at the
    // end; at most max_matches are counted. The results come as signals.
    void find(const std::string& text, unsigned max_matches);
    void find_next();
    void find_previous();
    // Ends finding: the page loses its highlights.
    void stop_finding();
    // A match was found and selected, or none was.
    sigc::signal<void()>& signal_found() { return found_; }
    sigc::signal<void()>& signal_not_found() { return not_found_; }
    // How many matches the text has; more than max_matches stands for more.
    sigc::signal<void(unsigned)>& signal_matches_counted() { return matches_counted_; }

    // The address of the link under the pointer; empty when it left the link.
    sigc::signal<void(std::string)>& signal_link_hovered() { return link_hovered_; }

    // A page asks for a new window. The handler gets whether the user's own
    // click or key led to it and returns the new window's view, or nullptr to
    // refuse the window.
    using CreateHandler = std::function<WebView*(WebView& opener, bool user_gesture)>;
    void set_create_handler(CreateHandler handler) { create_handler_ = std::move(handler); }

    // The place and size the page asked for its window (window.open's
    // features); nullopt when it asked for none.
    std::optional<Gdk::Rectangle> requested_geometry() const;

    // The page's window is ready to be shown with its content.
    sigc::signal<void()>& signal_ready_to_show() { return ready_to_show_; }
    // The page closed its window (window.close()).
    sigc::signal<void()>& signal_close() { return close_; }
    // The page's title changed.
    sigc::signal<void(std::string)>& signal_title_changed() { return title_changed_; }
    // Another page took the shown one's place (a load was committed).
    sigc::signal<void()>& signal_page_changed() { return page_changed_; }
    // The icon the page's site gives (its favicon), from WebKit's favicon
    // database; empty while the page has none.
    Glib::RefPtr<Gdk::Pixbuf> favicon() const;
    // The page's icon changed: it has one now, or has none any more.
    sigc::signal<void()>& signal_favicon_changed() { return favicon_changed_; }

    // What the page captures now (camera, microphone, screen), as the engine
    // says; it changed (and, when the view goes while the page captured
    // something, it is nothing any more).
    Capture capture() const { return capture_; }
    sigc::signal<void(Capture)>& signal_capture_changed() { return capture_changed_; }
    // Ends every capture of the page: its tracks end, as if the page had
    // stopped them, and it must ask again for more.
    void stop_capture();

    // Permissions and notifications of the page, for the policy classes.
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
    enum class PermissionState { Granted, Denied };
    using PermissionStateHandler =
        std::function<std::optional<PermissionState>(std::string_view name)>;
    void set_permission_state_handler(PermissionStateHandler handler) {
        permission_state_handler_ = std::move(handler);
    }
    // A page shows a notification; without a handler it is not shown.
    using NotificationHandler = std::function<void(WebKitNotification*)>;
    void set_notification_handler(NotificationHandler handler) {
        notification_handler_ = std::move(handler);
    }

  private:
    // The handlers of the engine's signals, which speak its types.
    struct Engine;
    explicit WebView(WebKitWebView* view);  // takes the new (floating) view
    void connect_signals();

    GObjectPtr<WebKitWebView> view_;
    Gtk::Widget* widget_;  // wrapper owned by the C widget
    CreateHandler create_handler_;
    sigc::signal<void()> ready_to_show_;
    sigc::signal<void()> close_;
    sigc::signal<void(std::string)> title_changed_;
    sigc::signal<void()> found_;
    sigc::signal<void()> not_found_;
    sigc::signal<void(unsigned)> matches_counted_;
    sigc::signal<void(std::string)> link_hovered_;
    PermissionHandler permission_handler_;
    PermissionStateHandler permission_state_handler_;
    NotificationHandler notification_handler_;
    sigc::signal<void()> page_changed_;
    sigc::signal<void()> favicon_changed_;
    Capture capture_;
    sigc::signal<void(Capture)> capture_changed_;
    std::vector<SignalConnection> connections_;
    gint64 last_crash_ = 0;  // monotonic time of the last crash, in microseconds
};

}  // namespace vantor
