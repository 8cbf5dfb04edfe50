// Shared pieces of the in-process GUI tests: temporary folders, the
// preferences file, a web server on 127.0.0.1, input as a keyboard and mouse
// give it, and running the real App with a test body inside its loop.
#pragma once

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/window.h>
#include <libsoup/soup.h>
#include <sys/types.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "gobject_ptr.h"

namespace vantor {

// Shows a geometry as "left, top, width x height" in a failed expectation.
inline void PrintTo(const WindowGeometry& geometry, std::ostream* out) {
    *out << geometry.left << ", " << geometry.top << ", " << geometry.width << " x "
         << geometry.height;
}

}  // namespace vantor

namespace vantor::test {

// A folder that is removed with everything in it when the test ends.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);
bool file_exists(const std::string& path);

// The preferences file of the launch name "Portal", as test_platform(dir,
// "Portal") places it. write_prefs() makes its folder and writes the whole
// file; read_prefs() gives it as it is now, empty when there is none.
std::string prefs_path(const TempDir& dir);
void write_prefs(const TempDir& dir, const std::string& text);
std::string read_prefs(const TempDir& dir);

// Stores address as the one line of the preferences of "Portal", so the
// program opens it at once.
void store_address(const TempDir& dir, const std::string& address);

// A certificate for 127.0.0.1 signed by itself, with its key; its files are
// kept in dir.
GObjectPtr<GTlsCertificate> self_signed_certificate(const TempDir& dir);

// An HTTP server on 127.0.0.1 that serves fixed bodies by path, tells the
// browser to keep none of them (so every load reaches it), and records every
// path it was asked for, with its query ("/p?x=1"), and the request's
// Cache-Control header: a reload that bypasses the cache asks with "no-cache".
class WebServer {
  public:
    enum class Security { Plain, SelfSignedTls };
    // Plain HTTP, or HTTPS with a certificate of its own that nothing trusts.
    explicit WebServer(Security security = Security::Plain);
    std::string url(const std::string& path) const;  // "http(s)://127.0.0.1:PORT" + path
    void serve(const std::string& path, std::string body,
               std::string content_type = "text/html; charset=utf-8");
    std::vector<std::string> requests() const;
    bool was_requested(const std::string& path) const;
    // How many requests asked for exactly this path and query ("/p", "/p?x").
    int requests_of(const std::string& path) const;
    // How many of them carried a Cache-Control header that holds this text.
    int requests_of(const std::string& path, const std::string& cache_control) const;
    // The query of the first request for the path ("x" of "/p?x"); empty for none.
    std::string first_query(const std::string& path) const;
    // Forgets the requests so far.
    void forget();

  private:
    struct Request {
        std::string path;  // with its query
        std::string cache_control;
    };
    static void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                       gpointer self);
    TempDir certificate_dir_;
    GObjectPtr<SoupServer> server_;
    std::string base_;
    std::map<std::string, std::pair<std::string, std::string>> bodies_;
    std::vector<Request> requests_;
};

// The Preferences dialog and its controls, found by their names.
struct PreferencesControls {
    Gtk::Window* dialog;
    Gtk::Entry* address;
    Gtk::Entry* password;
    Gtk::Button* save;
    Gtk::Button* cancel;
};

// Waits for the Preferences dialog to come on screen; nothing when it did not
// come or lacks a control. Behind a password it comes once the password is
// checked aside, which under the sanitizers takes many seconds.
std::optional<PreferencesControls> wait_for_preferences();

// A port on 127.0.0.1 where nothing listens (one that was free a moment ago).
guint16 closed_port();

// The running processes below this one, however deep, whose name (as the
// kernel keeps it, at most 15 characters) starts with prefix.
std::vector<pid_t> processes_below(const std::string& prefix);

// Iterates the main loop until pred() holds or the time runs out; true when it held.
bool wait_until(const std::function<bool()>& pred,
                std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Iterates the main loop for a while, for settling after an event.
void spin(std::chrono::milliseconds duration);

// A platform whose folders all lie in dir and whose executable is dir/bin/launch.
Platform test_platform(const TempDir& dir, const std::string& launch);

// test_platform(dir, "Portal") whose system browser is a list: what the
// program hands it is added to opened.
Platform platform_opening_into(const TempDir& dir, std::vector<std::string>& opened);

// Some tests are about what a process does once: the toolkit reads GDK_SCALE
// as it starts, the program follows the desktop's appearance once per run, a
// test changes the search path. Such a test runs in a process of its own,
// whatever ran before it in this one: ran_in_own_process() runs the current
// test again in a new process, reports that run's outcome here and returns
// true; in the new process it returns false, and the test goes on there.
bool ran_in_own_process();

// Runs the App to its end. body runs inside the running loop once the App's
// start-up has finished; when it returns, any window still open is closed
// (so the App quits as a user would leave it). Returns the exit status.
int run_app(const Glib::RefPtr<App>& app, const std::function<void()>& body);

// Waits until the window is on screen, placed by the window manager and has
// the keyboard focus, so positions can be read and keys sent.
bool wait_until_settled(Gtk::Window& window);

// Sends raw XTest input ("key ctrl+r", "click 8", "type apple") to the X
// server, as a keyboard or mouse would, and lets the program take it in.
void xdo(const std::string& arguments);

// Types keys ("ctrl+comma", "Return") on the X server, as a keyboard would,
// into the window that has the focus.
void press(const std::string& keys);

// Moves the pointer to x, y of the widget (from its allocation's corner) and
// does there what xdotool's further arguments say ("click 2", "keydown ctrl
// click 1 keyup ctrl"; nothing for a plain move).
void pointer_at(Gtk::Widget& widget, int x, int y, const std::string& action = "");

// A mouse click at x, y of the widget.
void click(Gtk::Widget& widget, int x, int y);

// The toplevel windows currently shown, of any kind.
std::vector<Gtk::Window*> shown_windows();

// Every toplevel window of that widget name, shown or not: a window counts
// until it is destroyed.
std::vector<Gtk::Window*> windows_named(const std::string& widget_name);

// The shown toplevel window of that widget name; nullptr when none is shown.
Gtk::Window* find_window(const std::string& widget_name);

// Waits until a window of that widget name is on screen (mapped) and gives
// it; nullptr when none came in time.
Gtk::Window* wait_for_window(const std::string& widget_name,
                             std::chrono::milliseconds timeout = std::chrono::seconds(20));

// The first widget at or below root, in the order the containers hold them,
// for which matches holds. The walk enters every container, its internal
// children too, and the menu an item opens.
GtkWidget* find_first(GtkWidget* root, const std::function<bool(GtkWidget*)>& matches);

// The widget of that widget name and type at or below root; nullptr for none.
template <class W = Gtk::Widget>
W* find_widget(Gtk::Widget& root, const std::string& name) {
    GtkWidget* found = find_first(root.gobj(), [&](GtkWidget* widget) {
        return name == gtk_widget_get_name(widget) && dynamic_cast<W*>(Glib::wrap(widget));
    });
    return found != nullptr ? dynamic_cast<W*>(Glib::wrap(found)) : nullptr;
}

// The widget of that accessible name (what a screen reader announces: a
// label's text, say) and type at or below root; nullptr for none.
template <class W = Gtk::Widget>
W* find_accessible(Gtk::Widget& root, const std::string& accessible_name) {
    GtkWidget* found = find_first(root.gobj(), [&](GtkWidget* widget) {
        const char* shown = atk_object_get_name(gtk_widget_get_accessible(widget));
        return shown != nullptr && accessible_name == shown && dynamic_cast<W*>(Glib::wrap(widget));
    });
    return found != nullptr ? dynamic_cast<W*>(Glib::wrap(found)) : nullptr;
}

// The web view at or below root; nullptr for none.
WebKitWebView* find_web_view(Gtk::Widget& root);

// The address and the title of the page that the window's web view shows;
// empty when there is no view or no page yet.
std::string page_uri(Gtk::Window& window);
std::string page_title(Gtk::Window& window);

}  // namespace vantor::test
