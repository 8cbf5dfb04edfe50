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
#include "icon_choice.h"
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
    // Whether the page shown came over HTTPS with a certificate the system
    // trusts (one let through by hand does not count).
    bool secure() const;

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
    // Whether a page was ever shown here: false for the view of a window
    // whose first response became a download.
    bool has_shown_page() const { return has_shown_page_; }

    // The icon the page's site gives (its favicon), as the session fetched
    // it (web_session.h; the engine's own favicon database stays off, since
    // it decodes whatever a site sends at full size); empty while the page
    // has none.
    Glib::RefPtr<Gdk::Pixbuf> favicon() const { return favicon_; }
    void set_favicon(Glib::RefPtr<Gdk::Pixbuf> icon);
    // The page's icon changed.
    sigc::signal<void()>& signal_favicon_changed() { return favicon_changed_; }
    // The icons the shown page names (its <link rel=icon> elements), read
    // once it is parsed and again whenever it changes them; empty when it
    // names none.
    sigc::signal<void(std::vector<IconLink>)>& signal_icon_links() { return icon_links_changed_; }

    // Whether the page started a navigation to uri without the user's click
    // or key (a script, a timer, a frame's address): false for a navigation
    // the user led to, for one the program made (loading an address, a
    // reload) and its redirects, and for an address no navigation went to (a
    // download the program itself started, from the context menu). Answers
    // once for each navigation, the earliest first.
    bool started_without_gesture(const std::string& uri);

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
    // its name: "geolocation", "notifications", ...); nullopt says "prompt".
    // The engine gives a frame's query the page's origin, so the handler is
    // asked only while the page holds no frame of another origin (another
    // site's, a sandboxed one): with one there, the answer is "prompt", and
    // a frame never hears the page's answers.
    enum class PermissionState { Granted, Denied };
    using PermissionStateHandler =
        std::function<std::optional<PermissionState>(std::string_view name)>;
    void set_permission_state_handler(PermissionStateHandler handler) {
        permission_state_handler_ = std::move(handler);
    }
    // A page started a download without the user's click or key (an
    // automatic download): the handler lets it go on (true) or stops it,
    // now or later. Without a handler it goes on.
    using DownloadHandler = std::function<void(std::function<void(bool go_on)> decide)>;
    void set_download_handler(DownloadHandler handler) { download_handler_ = std::move(handler); }
    // For the downloads: the page that started an automatic download decides
    // it; the page of the opener does for a window that shows no page of its
    // own (one opened only to download).
    void consider_download(std::function<void(bool go_on)> decide);
    // The view's response became a download.
    sigc::signal<void()>& signal_download_started() { return download_started_; }

    // The view of the engine's view, for the classes of this folder; nullptr
    // for a view the program did not make.
    static WebView* of(WebKitWebView* view);
    // Tells work that may end after the view has gone whether it still
    // exists: the pointer it holds is null once it has gone.
    std::weak_ptr<WebView*> presence() const { return alive_; }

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
    void record_navigation(const std::string& uri, bool user_gesture, bool redirect);
    // The program itself loads uri: no page started it.
    void expect_program_load(const std::string& uri);

    // A navigation of the view, for started_without_gesture().
    struct Navigation {
        std::string uri;  // without its fragment
        bool user_gesture;
        bool program;  // the program's own load
    };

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
    sigc::signal<void(std::vector<IconLink>)> icon_links_changed_;
    std::vector<IconLink> icon_links_;  // as last read
    bool icon_links_read_ = false;
    sigc::signal<void()> download_started_;
    DownloadHandler download_handler_;
    Glib::RefPtr<Gdk::Pixbuf> favicon_;
    bool has_shown_page_ = false;
    std::vector<Navigation> navigations_;     // the latest, oldest first
    std::vector<std::string> program_loads_;  // not yet seen as navigations
    Capture capture_;
    sigc::signal<void(Capture)> capture_changed_;
    // Whether this view still exists, for work that may end after it (the
    // views it opened among them).
    std::shared_ptr<WebView*> alive_ = std::make_shared<WebView*>(this);
    std::weak_ptr<WebView*> opener_;
    std::vector<SignalConnection> connections_;
    gint64 last_crash_ = 0;  // monotonic time of the last crash, in microseconds
};

}  // namespace vantor
