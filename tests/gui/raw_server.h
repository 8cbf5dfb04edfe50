// A TCP server on 127.0.0.1 that answers with raw bytes, for the answers an
// HTTP server library will not give: silence, a trickle of one byte a second,
// an endless body. It counts the connections it accepted and those the client
// has closed.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "gobject_ptr.h"

namespace vantor::test {

// The body bytes of the endless answer, and of any large body a test serves:
// a pattern that shows which part of the stream arrived.
std::string pattern(std::size_t size);

class RawServer {
  public:
    enum class Answer { Silence, HeadTrickle, BodyTrickle, Endless };

    explicit RawServer(Answer answer);
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    const std::string& site() const { return site_; }  // "http://127.0.0.1:PORT"
    int accepted() const { return static_cast<int>(connections_.size()); }
    int closed_by_client() const { return closed_by_client_; }

    // The answers, sent whole or one byte a second.
    static constexpr const char* kTrickledHead =
        "HTTP/1.1 200 OK\r\nContent-Type: text/javascript\r\nContent-Length: 23\r\n\r\n";
    static constexpr const char* kTrickledBody = "document.write('v9.9');";
    static constexpr const char* kEndlessHead = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";

  private:
    struct Connection {
        RawServer* server;
        GObjectPtr<GSocketConnection> socket;
        char buffer[4096];
        std::string trickle;  // bytes still to send, one a second
        guint timer = 0;
        std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
    };

    static gboolean on_incoming(GSocketService*, GSocketConnection* socket, GObject*,
                                gpointer self);
    static GOutputStream* output(Connection* c);
    static bool write_now(Connection* c, const std::string& bytes);
    void read(Connection* c);
    static void on_read(GObject* stream, GAsyncResult* result, gpointer data);
    void trickle(Connection* c, std::string bytes);
    static gboolean on_tick(gpointer data);
    void write_more(Connection* c);
    static void on_written(GObject* stream, GAsyncResult* result, gpointer data);

    Answer answer_;
    GObjectPtr<GSocketService> service_;
    GObjectPtr<GCancellable> cancellable_;
    SignalConnection incoming_;
    std::string site_;
    std::vector<std::unique_ptr<Connection>> connections_;
    int pending_ = 0;
    int closed_by_client_ = 0;
};

}  // namespace vantor::test
