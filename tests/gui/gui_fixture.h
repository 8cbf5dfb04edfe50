// Shared pieces of the in-process GUI tests: temporary folders, a web server
// on 127.0.0.1, and running the real App with a test body inside its loop.
#pragma once

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/app.h"
#include "web/gobject_ptr.h"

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

// An HTTP server on 127.0.0.1 that serves fixed bodies by path and records
// every path it was asked for, with its query ("/p?x=1").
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

  private:
    static void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                       gpointer self);
    TempDir certificate_dir_;
    GObjectPtr<SoupServer> server_;
    std::string base_;
    std::map<std::string, std::pair<std::string, std::string>> bodies_;
    std::vector<std::string> requests_;
};

// A port on 127.0.0.1 where nothing listens (one that was free a moment ago).
guint16 closed_port();

// Iterates the main loop until pred() holds or the time runs out; true when it held.
bool wait_until(const std::function<bool()>& pred,
                std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Iterates the main loop for a while, for settling after an event.
void spin(std::chrono::milliseconds duration);

// A platform whose folders all lie in dir and whose executable is dir/bin/launch.
Platform test_platform(const TempDir& dir, const std::string& launch);

// Runs the App to its end. body runs inside the running loop once the App's
// start-up has finished; when it returns, any window still open is closed
// (so the App quits as a user would leave it). Returns the exit status.
int run_app(const Glib::RefPtr<App>& app, const std::function<void()>& body);

// Waits until the window is on screen, placed by the window manager and has
// the keyboard focus, so positions can be read and keys sent.
bool wait_until_settled(Gtk::Window& window);

// Acts on a window as a user would, once it is on screen.
// It runs from the main loop, so it also answers a modal dialog whose own loop
// holds the test's code. Gives up after the timeout.
void when_shown(std::function<Gtk::Window*()> find, std::function<void(Gtk::Window&)> act,
                std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Types keys ("ctrl+comma", "Return") on the X server, as a keyboard would,
// into the window that has the focus.
void press(const std::string& keys);

// A mouse click at x, y of the widget's window.
void click(Gtk::Widget& widget, int x, int y);

// The toplevel windows currently shown, of any kind.
std::vector<Gtk::Window*> shown_windows();

}  // namespace vantor::test
