/*
 * Runs the RawServer: the constructor listens on a free loopback port and hands each accepted
 * socket to on_incoming, which keeps the connection, starts a read loop on it and sends the chosen
 * answer. Trickled answers go out one byte a second from a GLib timeout, while the endless answer
 * chains async writes of one fixed chunk. Every async read and write adds to pending_ and carries
 * a raw Connection pointer, so the destructor cancels them and waits for pending_ to reach zero
 * before the connections are freed. A read that ends without being cancelled counts as a close by
 * the client.
 */
#include "raw_server.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "gui_fixture.h"

namespace vantor::test {

using namespace std::chrono_literals;

// Repeats the alphabet, so byte i is 'a' + i % 26; for example, pattern(28) is the alphabet
// followed by "ab".
std::string pattern(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + i % 26);
    return text;
}

RawServer::RawServer(Answer answer)
    : answer_(answer),
      service_(adopt_ref(g_socket_service_new())),
      cancellable_(adopt_ref(g_cancellable_new())) {
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    // Port 0 lets the system choose a free port; effective receives the address actually bound,
    // and its port goes into site_ below.
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    GSocketAddress* effective = nullptr;
    const bool listening = g_socket_listener_add_address(
        G_SOCKET_LISTENER(service_.get()), address, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP,
        nullptr, &effective, nullptr);
    g_object_unref(address);
    g_object_unref(loopback);
    if (!listening) throw std::runtime_error("raw server does not listen");
    site_ = "http://127.0.0.1:" +
            std::to_string(g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(effective)));
    g_object_unref(effective);
    incoming_ =
        SignalConnection(service_.get(), "incoming", G_CALLBACK(&RawServer::on_incoming), this);
    g_socket_service_start(service_.get());
}

RawServer::~RawServer() {
    incoming_.disconnect();
    g_socket_service_stop(service_.get());
    g_socket_listener_close(G_SOCKET_LISTENER(service_.get()));
    g_cancellable_cancel(cancellable_.get());
    // Each timer holds a Connection pointer too, so it is removed before the connections go;
    // on_tick sets timer to 0 when its source ends, so no removed source is removed twice.
    for (auto& connection : connections_) {
        if (connection->timer != 0) g_source_remove(connection->timer);
    }
    // The cancelled reads and writes still report; they point into this.
    if (!wait_until([this] { return pending_ == 0; }, 10s))
        ADD_FAILURE() << "raw server operations still pending";
    for (auto& connection : connections_)
        g_io_stream_close(G_IO_STREAM(connection->socket.get()), nullptr, nullptr);
}

gboolean RawServer::on_incoming(GSocketService*, GSocketConnection* socket, GObject*,
                                gpointer self) {
    auto* server = static_cast<RawServer*>(self);
    auto connection = std::make_unique<Connection>();
    connection->server = server;
    connection->socket = GObjectPtr<GSocketConnection>(G_SOCKET_CONNECTION(g_object_ref(socket)));
    auto* c = connection.get();
    // connections_ owns the connection; c stays valid as the vector grows because the unique_ptr's
    // target does not move.
    server->connections_.push_back(std::move(connection));
    // The read starts before any answer, so a client that closes is counted whatever the answer
    // mode.
    server->read(c);
    switch (server->answer_) {
        case Answer::Silence:
            break;
        case Answer::HeadTrickle:
            server->trickle(c, std::string(kTrickledHead) + kTrickledBody);
            break;
        case Answer::BodyTrickle:
            write_now(c, kTrickledHead);
            server->trickle(c, kTrickledBody);
            break;
        case Answer::Endless:
            write_now(c, kEndlessHead);
            server->write_more(c);
            break;
    }
    return true;
}

GOutputStream* RawServer::output(Connection* c) {
    return g_io_stream_get_output_stream(G_IO_STREAM(c->socket.get()));
}

bool RawServer::write_now(Connection* c, const std::string& bytes) {
    return g_output_stream_write_all(output(c), bytes.data(), bytes.size(), nullptr, nullptr,
                                     nullptr);
}

// Reads what the client sends until it closes the connection.
void RawServer::read(Connection* c) {
    ++pending_;
    g_input_stream_read_async(g_io_stream_get_input_stream(G_IO_STREAM(c->socket.get())), c->buffer,
                              sizeof c->buffer, G_PRIORITY_DEFAULT, cancellable_.get(),
                              &RawServer::on_read, c);
}

void RawServer::on_read(GObject* stream, GAsyncResult* result, gpointer data) {
    auto* c = static_cast<Connection*>(data);
    RawServer* server = c->server;
    --server->pending_;
    GError* error = nullptr;
    const gssize got = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, &error);
    if (got > 0) {
        server->read(c);
        return;
    }
    // Only cancellation, from the destructor, is the server's own doing; end of stream (got 0) or
    // any other error counts as the client closing.
    const bool ours = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_clear_error(&error);
    if (!ours) ++server->closed_by_client_;
}

void RawServer::trickle(Connection* c, std::string bytes) {
    c->trickle = std::move(bytes);
    // Ticks every 1000 ms; the 23-byte body alone therefore takes about 23 s.
    c->timer = g_timeout_add(1000, &RawServer::on_tick, c);
}

// Sends the next byte; the answer is finite, so the timer ends by itself.
gboolean RawServer::on_tick(gpointer data) {
    auto* c = static_cast<Connection*>(data);
    // A failed write ends the trickle as well.
    if (c->trickle.empty() || !write_now(c, c->trickle.substr(0, 1))) {
        c->timer = 0;
        return G_SOURCE_REMOVE;
    }
    c->trickle.erase(0, 1);
    return G_SOURCE_CONTINUE;
}

// Writes the pattern as fast as the client takes it, until the client closes
// the connection; a client that read it all would still be cut off after
// 10 s, long after the check's own time-out.
void RawServer::write_more(Connection* c) {
    // 26 * 2520 = 65520 bytes, a whole number of alphabets, so each chunk begins with 'a' and the
    // stream is one unbroken pattern.
    static const std::string chunk = pattern(26 * 2520);
    // since is set when the Connection is built at accept, so the 10 s count from then.
    if (std::chrono::steady_clock::now() - c->since > 10s) return;
    ++pending_;
    g_output_stream_write_all_async(output(c), chunk.data(), chunk.size(), G_PRIORITY_DEFAULT,
                                    cancellable_.get(), &RawServer::on_written, c);
}

void RawServer::on_written(GObject* stream, GAsyncResult* result, gpointer data) {
    auto* c = static_cast<Connection*>(data);
    --c->server->pending_;
    // A failed or cancelled write ends the chain, leaving nothing pending for this connection.
    if (g_output_stream_write_all_finish(G_OUTPUT_STREAM(stream), result, nullptr, nullptr))
        c->server->write_more(c);
}

}  // namespace vantor::test
