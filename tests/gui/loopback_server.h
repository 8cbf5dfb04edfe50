// A small HTTP server on 127.0.0.1 for the tests of links and downloads. It
// answers by path with a fixed reply: a page, a redirect, a file with any
// headers, a file that stops half way (the connection closed, or held open
// so the download keeps running), or one that never ends. The same server is
// "another site" when reached as localhost, or under any name below
// localhost. It runs on threads of its own, so a reply that is held open
// never stops the test's main loop.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vantor::test {

class LoopbackServer {
  public:
    struct Reply {
        enum class Delivery {
            Whole,         // the whole body, then the connection stays for the next request
            CloseHalfWay,  // half the body, then the connection closes
            HoldHalfWay,   // half the body, then nothing more until the server ends
            // The body again and again, a few megabytes a second, without a
            // length, until the client or the server ends the connection.
            Endless,
        };
        int status = 200;
        std::string content_type = "text/html; charset=utf-8";
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        Delivery delivery = Delivery::Whole;
    };

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // "http://127.0.0.1:PORT" + path, and the same server as another site.
    std::string url(const std::string& path) const;
    std::string other_site_url(const std::string& path) const;
    // The same server under a host name of its own: names below "localhost"
    // ("app.localhost", "idp.localhost") reach 127.0.0.1, and each is a site
    // of its own.
    std::string url_on(const std::string& host, const std::string& path) const;

    // Set the replies before the program asks; unknown paths get 404.
    void serve(const std::string& path, Reply reply);
    void serve_page(const std::string& path, const std::string& html);
    void redirect(const std::string& path, const std::string& location);

    // Every path asked for (query included), in order.
    std::vector<std::string> requests() const;
    bool was_requested(const std::string& path) const;

  private:
    void accept_loop();
    void serve_connection(int fd);
    Reply reply_for(const std::string& path);

    int listener_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, Reply>> replies_;
    std::vector<std::string> requests_;
    std::vector<int> connections_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

}  // namespace vantor::test
