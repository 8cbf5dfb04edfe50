// Helpers of the tests of the browser keys, find, print, full screen, the
// context menu and the page's look: reading the page through scripts, raw
// XTest input, and the main window of the running App.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui_fixture.h"
#include "windows/main_window.h"

namespace vantor::test {

// A web server on 127.0.0.1 that lets the browser keep its pages (so going
// back and forward asks it nothing) and records the Cache-Control header of
// each request: a reload that bypasses the cache asks with "no-cache".
class HeaderServer {
  public:
    HeaderServer() : server_(adopt_ref(soup_server_new(nullptr, nullptr))) {
        GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
        GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
        soup_server_listen(server_.get(), address, SoupServerListenOptions(0), nullptr);
        g_object_unref(address);
        g_object_unref(loopback);
        GSList* uris = soup_server_get_uris(server_.get());
        base_ =
            "http://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data)));
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
        soup_server_add_handler(server_.get(), nullptr, &HeaderServer::handle, this, nullptr);
    }
    std::string url(const std::string& path) const { return base_ + path; }
    void serve(const std::string& path, std::string body) { bodies_[path] = std::move(body); }
    // Whether a path was asked for, with its query ("/p?x").
    bool was_requested(const std::string& path) const { return requests_of(path) > 0; }
    int requests_of(const std::string& path) const {
        int count = 0;
        for (const auto& request : requests_)
            count += request.first == path;
        return count;
    }
    // The query of the first request for the path ("x" of "/p?x"); empty for none.
    std::string first_query(const std::string& path) const {
        for (const auto& request : requests_) {
            if (request.first.rfind(path + "?", 0) == 0)
                return request.first.substr(path.size() + 1);
        }
        return "";
    }
    void forget() { requests_.clear(); }
    // How many requests for the path carried a Cache-Control header that
    // holds this text.
    int requests_of(const std::string& path, const std::string& cache_control) const {
        int count = 0;
        for (const auto& request : requests_) {
            count += request.first == path &&
                     request.second.find(cache_control) != std::string::npos &&
                     !request.second.empty();
        }
        return count;
    }

  private:
    static void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                       gpointer self) {
        auto* server = static_cast<HeaderServer*>(self);
        const char* cache_control = soup_message_headers_get_one(
            soup_server_message_get_request_headers(msg), "Cache-Control");
        const char* query = g_uri_get_query(soup_server_message_get_uri(msg));
        server->requests_.emplace_back(query != nullptr ? std::string(path) + "?" + query : path,
                                       cache_control != nullptr ? cache_control : "");
        const auto found = server->bodies_.find(path);
        if (found == server->bodies_.end()) {
            soup_server_message_set_status(msg, 404, nullptr);
            return;
        }
        soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Cache-Control",
                                     "no-store");
        soup_server_message_set_status(msg, 200, nullptr);
        soup_server_message_set_response(msg, "text/html; charset=utf-8", SOUP_MEMORY_COPY,
                                         found->second.data(), found->second.size());
    }

    GObjectPtr<SoupServer> server_;
    std::string base_;
    std::map<std::string, std::string> bodies_;
    std::vector<std::pair<std::string, std::string>> requests_;
};

// Stores the address as the preferences of the launch name "Portal".
inline void store_portal_address(const TempDir& dir, const std::string& address) {
    g_mkdir_with_parents((dir.path() + "/config").c_str(), 0700);
    write_file(dir.path() + "/config/vntr_portal.ini", address + "\tPortal;\n");
}

// Runs a script in the view's page and gives its value as text ("" when it
// failed or gave nothing back in time).
inline std::string evaluate(WebKitWebView* view, const std::string& script) {
    struct Result {
        std::string text;
        bool done = false;
    };
    auto result = std::make_shared<Result>();
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* async, gpointer data) {
            std::unique_ptr<std::shared_ptr<Result>> out(
                static_cast<std::shared_ptr<Result>*>(data));
            if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(
                    WEBKIT_WEB_VIEW(source), async, nullptr)) {
                gchar* text = jsc_value_to_string(value);
                (*out)->text = text;
                g_free(text);
                g_object_unref(value);
            }
            (*out)->done = true;
        },
        new std::shared_ptr<Result>(result));
    wait_until([&] { return result->done; });
    return result->text;
}

// Sends raw XTest input ("key ctrl+r", "click 8", "mousemove 10 10") to the
// X server, as a keyboard or mouse would.
inline void xdo(const std::string& arguments) {
    const std::string command = "xdotool " + arguments;
    gint status = 0;
    ASSERT_TRUE(g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, nullptr));
    ASSERT_EQ(status, 0) << command;
    spin(std::chrono::milliseconds(100));
}

// Moves the pointer to x, y of the widget (relative to its allocation).
inline void point_at(Gtk::Widget& widget, int x, int y) {
    int left = 0, top = 0;
    widget.get_window()->get_origin(left, top);
    if (!widget.get_has_window()) {
        left += widget.get_allocation().get_x();
        top += widget.get_allocation().get_y();
    }
    xdo("mousemove " + std::to_string(left + x) + " " + std::to_string(top + y));
}

// The main window of the running App as the program's own class.
inline MainWindow* main_window() {
    return dynamic_cast<MainWindow*>(find_window("main-window"));
}

// Waits until the main window is on screen with the focus and its page,
// titled so, has loaded.
inline MainWindow* wait_for_page_titled(const std::string& title) {
    MainWindow* window = nullptr;
    const bool shown = wait_until([&] {
        window = main_window();
        return window != nullptr && page_title(*window) == title &&
               !webkit_web_view_is_loading(window->view().get());
    });
    if (!shown || !wait_until_settled(*window)) return nullptr;
    return window;
}

}  // namespace vantor::test
