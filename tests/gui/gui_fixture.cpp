/*
 * Implements the shared GUI test helpers declared in gui_fixture.h. Files, the preferences file
 * and a self-signed certificate are handled through plain streams, shell commands and the openssl
 * tool. WebServer wraps a libsoup server whose one handler both records each request and answers
 * it from the bodies given to serve(). Every wait (wait_until, spin, xdo's pause, wait_for_window,
 * wait_until_settled) runs the default GLib main context itself, so the App keeps handling events
 * while a test body waits. Widget lookups are recursive walks built on find_first().
 */
#include "gui_fixture.h"

#include <dirent.h>
#include <glib/gstdio.h>
#include <glibmm/fileutils.h>
#include <glibmm/main.h>
#include <gtkmm/window.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vantor::test {

TempDir::TempDir() {
    // g_dir_make_tmp creates the folder in the system's temporary directory, filling in the XXXXXX
    // part. It returns a newly allocated path, which is copied into path_ before it is freed.
    gchar* made = g_dir_make_tmp("vantor-test-XXXXXX", nullptr);
    if (made == nullptr) throw std::runtime_error("no temporary folder");
    path_ = made;
    g_free(made);
}

TempDir::~TempDir() {
    // WebKit's helper processes may still be writing their last data into the
    // folder as the test ends: try again until they are done.
    const std::string command =
        "/bin/chmod -R u+rwx '" + path_ + "' 2>/dev/null; /bin/rm -rf '" + path_ + "' 2>/dev/null";
    // Up to 50 tries, 100 ms apart (about five seconds), before a failure is recorded. The
    // commands are joined with ';', so the status is rm's alone. The chmod first lets rm empty
    // subfolders that were left without write permission.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (std::system(command.c_str()) == 0) return;
        g_usleep(100 * 1000);
    }
    ADD_FAILURE() << "could not remove " << path_;
}

std::string read_file(const std::string& path) {
    // A file that cannot be opened inserts nothing, so the result is an empty string rather than
    // an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string& path, const std::string& text) {
    // trunc replaces any earlier content; binary mode writes the text byte for byte.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool file_exists(const std::string& path) {
    return Glib::file_test(path, Glib::FILE_TEST_EXISTS);
}

std::string prefs_path(const TempDir& dir) {
    return dir.path() + "/config/vntr_portal.ini";
}

void write_prefs(const TempDir& dir, const std::string& text) {
    // Creates config and any missing parents with mode 0700; a folder that already exists is not
    // an error.
    g_mkdir_with_parents((dir.path() + "/config").c_str(), 0700);
    write_file(prefs_path(dir), text);
}

std::string read_prefs(const TempDir& dir) {
    return read_file(prefs_path(dir));
}

void store_address(const TempDir& dir, const std::string& address) {
    write_prefs(dir, address + "\tPortal;\n");
}

// Made by the openssl tool.
GObjectPtr<GTlsCertificate> self_signed_certificate(const TempDir& dir) {
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
        "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        dir.file("key.pem") + "' -out '" + dir.file("cert.pem") + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl made no certificate");
    // Certificate and key are loaded together from the two files just written; a load failure
    // throws instead of returning null.
    GTlsCertificate* certificate = g_tls_certificate_new_from_files(
        dir.file("cert.pem").c_str(), dir.file("key.pem").c_str(), nullptr);
    if (certificate == nullptr) throw std::runtime_error("the certificate does not load");
    return GObjectPtr<GTlsCertificate>(certificate);
}

WebServer::WebServer(Security security) {
    if (security == Security::SelfSignedTls) {
        // The files go into certificate_dir_, a member declared before server_. It is therefore
        // destroyed after the server, so the files outlive it.
        const auto certificate = self_signed_certificate(certificate_dir_);
        server_ = adopt_ref(soup_server_new("tls-certificate", certificate.get(), nullptr));
    } else {
        server_ = adopt_ref(soup_server_new(nullptr, nullptr));
    }
    GError* error = nullptr;
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    // Port 0 lets the system pick a free port; the chosen port is read back from the server's URIs
    // below.
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    const auto options =
        security == Security::SelfSignedTls ? SOUP_SERVER_LISTEN_HTTPS : SoupServerListenOptions(0);
    const bool listening = soup_server_listen(server_.get(), address, options, &error);
    g_object_unref(address);
    g_object_unref(loopback);
    if (!listening) {
        // The message is copied before the GError is freed, because the throw needs it afterwards.
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("test server: " + message);
    }
    GSList* uris = soup_server_get_uris(server_.get());
    // Only one address was bound, so the first URI carries the port that was picked.
    GUri* uri = static_cast<GUri*>(uris->data);
    base_ = std::string(security == Security::SelfSignedTls ? "https" : "http") +
            "://127.0.0.1:" + std::to_string(g_uri_get_port(uri));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    // A null path makes this handler receive every request; it gets this WebServer as self.
    soup_server_add_handler(server_.get(), nullptr, &WebServer::handle, this, nullptr);
}

std::string WebServer::url(const std::string& path) const {
    return base_ + path;
}

void WebServer::serve(const std::string& path, std::string body, std::string content_type) {
    // Serving the same path again replaces its earlier body and type.
    bodies_[path] = {std::move(body), std::move(content_type)};
}

std::vector<std::string> WebServer::requests() const {
    std::vector<std::string> paths;
    for (const auto& request : requests_)
        paths.push_back(request.path);
    return paths;
}

bool WebServer::was_requested(const std::string& path) const {
    return requests_of(path) > 0;
}

// The comparison is exact, query included: a recorded "/p?x" is not counted for "/p".
int WebServer::requests_of(const std::string& path) const {
    int count = 0;
    for (const auto& request : requests_)
        count += request.path == path;
    return count;
}

int WebServer::requests_of(const std::string& path, const std::string& cache_control) const {
    int count = 0;
    for (const auto& request : requests_) {
        // This is a substring match, so "no-cache" counts "max-age=0, no-cache". A request without
        // the header never counts, even when cache_control is empty.
        count += request.path == path && !request.cache_control.empty() &&
                 request.cache_control.find(cache_control) != std::string::npos;
    }
    return count;
}

std::string WebServer::first_query(const std::string& path) const {
    for (const auto& request : requests_) {
        // Matches path followed directly by "?": for "/p", a recorded "/p?x=1" gives "x=1" but
        // "/pq?x" does not match. "/p?" gives an empty string, the same result as no match.
        if (request.path.rfind(path + "?", 0) == 0) return request.path.substr(path.size() + 1);
    }
    return "";
}

void WebServer::forget() {
    requests_.clear();
}

void WebServer::handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                       gpointer self) {
    auto* server = static_cast<WebServer*>(self);
    const char* query = g_uri_get_query(soup_server_message_get_uri(msg));
    const char* cache_control =
        soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Cache-Control");
    // The request is recorded before the lookup, so requests that end in 404 are counted too.
    server->requests_.push_back({query != nullptr ? std::string(path) + "?" + query : path,
                                 cache_control != nullptr ? cache_control : ""});
    // The lookup uses the path without its query, so "/p?x=1" is served the body given for "/p".
    const auto found = server->bodies_.find(path);
    if (found == server->bodies_.end()) {
        soup_server_message_set_status(msg, 404, nullptr);
        return;
    }
    const auto& [body, type] = found->second;
    // Every load reaches the server, so the tests can count them.
    soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Cache-Control",
                                 "no-store");
    soup_server_message_set_status(msg, 200, nullptr);
    // SOUP_MEMORY_COPY copies the body, so a later serve() that replaces the entry does not affect
    // a response already set.
    soup_server_message_set_response(msg, type.c_str(), SOUP_MEMORY_COPY, body.data(), body.size());
}

std::optional<PreferencesControls> wait_for_preferences() {
    // Waits 90 seconds rather than the default 20, because of the slow password check described in
    // the header.
    auto* dialog = wait_for_window("preferences-dialog", std::chrono::seconds(90));
    if (dialog == nullptr) return std::nullopt;
    PreferencesControls controls{dialog, find_widget<Gtk::Entry>(*dialog, "address-entry"),
                                 find_widget<Gtk::Entry>(*dialog, "password-entry"),
                                 find_widget<Gtk::Button>(*dialog, "save-button"),
                                 find_widget<Gtk::Button>(*dialog, "cancel-button")};
    if (!controls.address || !controls.password || !controls.save || !controls.cancel) {
        ADD_FAILURE() << "the Preferences dialog lacks a control";
        return std::nullopt;
    }
    return controls;
}

guint16 closed_port() {
    GSocket* socket =
        g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    g_socket_bind(socket, address, false, nullptr);
    GSocketAddress* bound = g_socket_get_local_address(socket, nullptr);
    const guint16 port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    g_object_unref(bound);
    g_object_unref(address);
    g_object_unref(loopback);
    g_socket_close(socket, nullptr);
    g_object_unref(socket);
    return port;
}

std::vector<pid_t> processes_below(const std::string& prefix) {
    std::map<pid_t, pid_t> parent;
    std::map<pid_t, std::string> name;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            // Only numeric entries in /proc are processes; other names convert to 0 and are
            // skipped.
            const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid <= 0) continue;
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            if (!std::getline(stat, line)) continue;
            // The name may itself contain ')' or spaces, so the last ')' ends it. The state
            // follows at close+2 and the parent pid at close+4. For example, "12 (a) b) S 7 …"
            // gives name "a) b", state S and parent 7; zombies (Z) are skipped.
            const auto open = line.find('('), close = line.rfind(')');
            if (open == std::string::npos || close == std::string::npos) continue;
            if (line[close + 2] == 'Z') continue;
            name[pid] = line.substr(open + 1, close - open - 1);
            parent[pid] = static_cast<pid_t>(std::atoi(line.c_str() + close + 4));
        }
        closedir(proc);
    }
    std::vector<pid_t> found;
    for (const auto& [pid, comm] : name) {
        if (comm.rfind(prefix, 0) != 0) continue;
        // Climbs the parent chain until pid 1 or below. A parent missing from the map reads as 0
        // through operator[] and ends the climb. A process counts when any of its ancestors is
        // this process.
        for (pid_t up = parent[pid]; up > 1; up = parent[up]) {
            if (up == getpid()) {
                found.push_back(pid);
                break;
            }
        }
    }
    return found;
}

bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto context = Glib::MainContext::get_default();
    // pred is checked before any iteration, so a condition that already holds returns true at once
    // without running the loop.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Wake at least every 10 ms, so a deadline passes even when nothing happens.
        auto tick = Glib::signal_timeout().connect([] { return false; }, 10);
        context->iteration(true);
        tick.disconnect();
    }
    return true;
}

void spin(std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    // The timeout is twice the duration, so wait_until's own deadline cannot end the wait before
    // until is reached.
    wait_until([&] { return std::chrono::steady_clock::now() >= until; }, duration * 2);
}

Platform test_platform(const TempDir& dir, const std::string& launch) {
    Platform platform;
    platform.executable_path = dir.path() + "/bin/" + launch;
    platform.resource_dir = VANTOR_BUILD_DIR;  // the pictures and help page of the build
    platform.places = UserPlaces::inside(dir.path());
    platform.update_site = "http://127.0.0.1:9";
    // Opening a URI does nothing here, so no test reaches the desktop's browser.
    platform.open_uri = [](const std::string&) {};
    return platform;
}

Platform platform_opening_into(const TempDir& dir, std::vector<std::string>& opened) {
    auto platform = test_platform(dir, "Portal");
    // opened is captured by reference and must outlive every use of the platform.
    platform.open_uri = [&opened](const std::string& uri) { opened.push_back(uri); };
    return platform;
}

bool ran_in_own_process() {
    static constexpr const char* kInOwnProcess = "VANTOR_GUI_TEST_IN_OWN_PROCESS";
    // The spawned child has this variable set; there the function returns false and the test body
    // runs.
    if (g_getenv(kInOwnProcess) != nullptr) return false;
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    gchar* executable = g_file_read_link("/proc/self/exe", nullptr);
    if (executable == nullptr) {
        ADD_FAILURE() << "this test program cannot find itself";
        return true;
    }
    const std::string filter =
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    gchar* argv[] = {executable, const_cast<gchar*>(filter.c_str()), nullptr};
    gchar** environment = g_get_environ();
    environment = g_environ_setenv(environment, kInOwnProcess, "1", true);
    // The new process runs this one test, whatever sharding or report file
    // this run was given.
    for (const char* name : {"GTEST_OUTPUT", "GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS"})
        environment = g_environ_unsetenv(environment, name);
    gchar* output = nullptr;
    gchar* errors = nullptr;
    gint status = 0;
    GError* error = nullptr;
    // Runs the test program again with a filter naming only this test, and waits for it while
    // collecting its stdout and stderr.
    const bool ran = g_spawn_sync(nullptr, argv, environment, G_SPAWN_DEFAULT, nullptr, nullptr,
                                  &output, &errors, &status, &error);
    g_strfreev(environment);
    g_free(executable);
    if (!ran) {
        ADD_FAILURE() << "the test's own process did not start: " << error->message;
        g_error_free(error);
        return true;
    }
    const std::string log = std::string(output != nullptr ? output : "") + "\n" +
                            std::string(errors != nullptr ? errors : "");
    g_free(output);
    g_free(errors);
    // The outcome is judged in order: a failed exit records a failure with the log; a SKIPPED
    // marker skips this test; a missing OK marker (for example, when the filter matched nothing)
    // records a failure.
    if (!g_spawn_check_wait_status(status, nullptr)) {
        ADD_FAILURE() << "in its own process:\n" << log;
    } else if (log.find("[  SKIPPED ]") != std::string::npos) {
        // Marks this test skipped; the lambda only takes the skip's return.
        [&] { GTEST_SKIP() << "skipped in its own process:\n" << log; }();
    } else if (log.find("[       OK ]") == std::string::npos) {
        ADD_FAILURE() << "the test did not run in its own process:\n" << log;
    }
    return true;
}

int run_app(const Glib::RefPtr<App>& app, const std::function<void()>& body) {
    // Passing true connects after the App's own activate handlers. The idle source then starts
    // body once the loop is running, and closing the windows afterwards lets run() return.
    app->signal_activate().connect(
        [app, body] {
            Glib::signal_idle().connect_once([app, body] {
                body();
                for (auto* window : app->get_windows())
                    window->close();
            });
        },
        true);
    return app->run();
}

bool wait_until_settled(Gtk::Window& window) {
    // The window must be both mapped and active before the extra wait for its final position.
    if (!wait_until([&] { return window.get_mapped() && window.is_active(); })) return false;
    // The window manager sends the frame's final place in a configure event
    // of its own, shortly after the focus.
    spin(std::chrono::milliseconds(150));
    return true;
}

void xdo(const std::string& arguments) {
    const std::string command = "xdotool " + arguments;
    gint status = 0;
    // status is the raw wait status, so 0 means xdotool exited normally with code 0.
    ASSERT_TRUE(g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, nullptr));
    ASSERT_EQ(status, 0) << command;
    // The pause lets the program receive the events xdotool sent.
    spin(std::chrono::milliseconds(100));
}

void press(const std::string& keys) {
    xdo("key " + keys);
}

void pointer_at(Gtk::Widget& widget, int x, int y, const std::string& action) {
    int left = 0, top = 0;
    // get_origin gives the screen position of the widget's GdkWindow. A widget without its own
    // window draws inside its parent's, so its allocation is added. For example, origin 100,200,
    // allocation 10,20 and x,y 5,5 give "mousemove 115 225".
    widget.get_window()->get_origin(left, top);
    if (!widget.get_has_window()) {
        left += widget.get_allocation().get_x();
        top += widget.get_allocation().get_y();
    }
    xdo("mousemove " + std::to_string(left + x) + " " + std::to_string(top + y) + " " + action);
}

void click(Gtk::Widget& widget, int x, int y) {
    pointer_at(widget, x, y, "click 1");
}

std::vector<Gtk::Window*> shown_windows() {
    std::vector<Gtk::Window*> shown;
    // list_toplevels includes hidden windows, so visibility is filtered here.
    for (auto* window : Gtk::Window::list_toplevels()) {
        if (window->get_visible()) shown.push_back(window);
    }
    return shown;
}

std::vector<Gtk::Window*> windows_named(const std::string& widget_name) {
    std::vector<Gtk::Window*> named;
    for (auto* window : Gtk::Window::list_toplevels()) {
        if (window->get_name() == widget_name) named.push_back(window);
    }
    return named;
}

Gtk::Window* find_window(const std::string& widget_name) {
    for (auto* window : windows_named(widget_name)) {
        if (window->get_visible()) return window;
    }
    return nullptr;
}

Gtk::Window* wait_for_window(const std::string& widget_name, std::chrono::milliseconds timeout) {
    Gtk::Window* window = nullptr;
    const bool shown = wait_until(
        [&] {
            window = find_window(widget_name);
            // A visible window may not be on screen yet; waiting for mapped ensures it is.
            return window != nullptr && window->get_mapped();
        },
        timeout);
    return shown ? window : nullptr;
}

GtkWidget* find_first(GtkWidget* root, const std::function<bool(GtkWidget*)>& matches) {
    // The walk is depth-first and checks each widget before its children, so the first match in
    // that order wins.
    if (matches(root)) return root;
    std::vector<GtkWidget*> below;
    // A menu is no child of its item: the item opens it.
    if (GTK_IS_MENU_ITEM(root)) {
        if (GtkWidget* menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(root))) below.push_back(menu);
    }
    if (GTK_IS_CONTAINER(root)) {
        // forall also visits internal children, which foreach would skip.
        gtk_container_forall(
            GTK_CONTAINER(root),
            [](GtkWidget* child, gpointer list) {
                static_cast<std::vector<GtkWidget*>*>(list)->push_back(child);
            },
            &below);
    }
    for (GtkWidget* widget : below) {
        if (GtkWidget* found = find_first(widget, matches)) return found;
    }
    return nullptr;
}

WebKitWebView* find_web_view(Gtk::Widget& root) {
    GtkWidget* found =
        find_first(root.gobj(), [](GtkWidget* widget) { return WEBKIT_IS_WEB_VIEW(widget); });
    return found != nullptr ? WEBKIT_WEB_VIEW(found) : nullptr;
}

std::string page_uri(Gtk::Window& window) {
    WebKitWebView* view = find_web_view(window);
    // Both a missing view and a null URI give an empty string.
    const char* uri = view != nullptr ? webkit_web_view_get_uri(view) : nullptr;
    return uri != nullptr ? uri : "";
}

std::string page_title(Gtk::Window& window) {
    WebKitWebView* view = find_web_view(window);
    const char* title = view != nullptr ? webkit_web_view_get_title(view) : nullptr;
    return title != nullptr ? title : "";
}

}  // namespace vantor::test
