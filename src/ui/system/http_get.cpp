#include "system/http_get.h"

#include <gio/gio.h>

#include <algorithm>
#include <utility>

#include "gobject_ptr.h"

namespace vantor {

namespace {

// Reads ask for at most this much at a time, so the cap is met without a
// single oversized buffer.
constexpr std::size_t kReadChunk = 16 * 1024;

// The address, or null when it is no HTTP(S) address with a host (libsoup
// would refuse it with a critical warning).
GUriPtr http_uri(const std::string& text) {
    GUriPtr uri(g_uri_parse(text.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr));
    if (!uri) return nullptr;
    const char* scheme = g_uri_get_scheme(uri.get());
    const char* host = g_uri_get_host(uri.get());
    const bool http = scheme != nullptr && (g_ascii_strcasecmp(scheme, "http") == 0 ||
                                            g_ascii_strcasecmp(scheme, "https") == 0);
    if (!http || host == nullptr || *host == '\0') return nullptr;
    return uri;
}

}  // namespace

// Everything the request needs. The pending GIO callbacks each hold a
// shared_ptr to it, so it outlives the HttpGet when they still have to run
// (with a cancelled error) after it has gone; the deadline holds only a
// weak_ptr, since its source is destroyed with the state.
struct HttpGet::State {
    using Hold = std::shared_ptr<State>;

    std::function<void(std::optional<std::string>)> done;
    bool finished = false;  // done has been called or may no longer be called
    std::size_t cap = 0;
    bool cut_at_cap = false;
    GObjectPtr<GCancellable> cancellable;
    GObjectPtr<SoupSession> session;
    GObjectPtr<SoupMessage> message;
    GObjectPtr<GInputStream> stream;  // the body, from the answer until it is closed
    std::string body;
    GSourcePtr deadline;

    static void start(const Hold& state, SoupSession* session, const std::string& uri,
                      unsigned timeout_seconds);

    // Reports the body (nullopt for a failure) once; with abort, everything
    // still running is cancelled first. done is called last, so it may
    // destroy the HttpGet.
    void finish(std::optional<std::string> result, bool abort) {
        if (finished) return;
        finished = true;
        deadline.reset();
        auto report = std::exchange(done, nullptr);
        if (abort) g_cancellable_cancel(cancellable.get());
        if (report) report(std::move(result));
    }

    void cancel() {
        finished = true;
        done = nullptr;
        deadline.reset();
        if (cancellable) g_cancellable_cancel(cancellable.get());
    }

    // Runs the callback after delay_ms unless the state has gone by then.
    void arm(unsigned delay_ms, const Hold& self) {
        GSource* source = delay_ms == 0 ? g_idle_source_new() : g_timeout_source_new(delay_ms);
        g_source_set_callback(
            source, &State::on_deadline, new std::weak_ptr<State>(self),
            [](gpointer weak) { delete static_cast<std::weak_ptr<State>*>(weak); });
        g_source_attach(source, g_main_context_get_thread_default());
        deadline.reset(source);
    }

    static gboolean on_deadline(gpointer weak) {
        if (const auto state = static_cast<std::weak_ptr<State>*>(weak)->lock())
            state->finish(std::nullopt, true);
        return G_SOURCE_REMOVE;
    }

    static void on_sent(GObject* source, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<Hold> hold(static_cast<Hold*>(data));
        State& state = **hold;
        GError* error = nullptr;
        state.stream = adopt_ref(soup_session_send_finish(SOUP_SESSION(source), result, &error));
        const GErrorPtr owned_error(error);
        if (state.finished) {
            close_stream(*hold);
            return;
        }
        if (!state.stream) {
            state.finish(std::nullopt, false);
            return;
        }
        if (!SOUP_STATUS_IS_SUCCESSFUL(soup_message_get_status(state.message.get()))) {
            close_stream(*hold);
            state.finish(std::nullopt, false);
            return;
        }
        // A body said to be longer than the cap is not read at all.
        const goffset length = soup_message_headers_get_content_length(
            soup_message_get_response_headers(state.message.get()));
        if (!state.cut_at_cap && length > 0 && std::size_t(length) > state.cap) {
            close_stream(*hold);
            state.finish(std::nullopt, false);
            return;
        }
        read_more(*hold);
    }

    static void read_more(const Hold& state) {
        // One byte past the cap tells a body that is longer.
        const auto want =
            std::min(kReadChunk, state->cap + (state->cut_at_cap ? 0 : 1) - state->body.size());
        g_input_stream_read_bytes_async(state->stream.get(), want, G_PRIORITY_DEFAULT,
                                        state->cancellable.get(), &State::on_read, new Hold(state));
    }

    static void on_read(GObject* source, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<Hold> hold(static_cast<Hold*>(data));
        State& state = **hold;
        GError* error = nullptr;
        const GBytesPtr bytes(
            g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error));
        const GErrorPtr owned_error(error);
        if (state.finished || !bytes) {
            close_stream(*hold);
            state.finish(std::nullopt, false);
            return;
        }
        gsize size = 0;
        const auto* data_bytes = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
        if (size > 0) {
            state.body.append(data_bytes, size);
            if (state.body.size() < state.cap) {
                read_more(*hold);
                return;
            }
        }
        // The end of the body, or the cap: closing before the end skips the
        // rest without reading it and drops the connection.
        close_stream(*hold);
        if (state.body.size() > state.cap) {
            if (!state.cut_at_cap) {
                state.finish(std::nullopt, false);
                return;
            }
            state.body.resize(state.cap);
        }
        state.finish(std::move(state.body), false);
    }

    // A body stream must be closed before its last reference goes: disposing
    // an open one closes it synchronously, which could wait on the network.
    static void close_stream(const Hold& state) {
        if (!state->stream) return;
        g_input_stream_close_async(state->stream.get(), G_PRIORITY_DEFAULT,
                                   state->cancellable.get(), &State::on_closed, new Hold(state));
    }

    static void on_closed(GObject* source, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<Hold> hold(static_cast<Hold*>(data));
        g_input_stream_close_finish(G_INPUT_STREAM(source), result, nullptr);
        (*hold)->stream.reset();
    }
};

void HttpGet::State::start(const Hold& state, SoupSession* session, const std::string& text,
                           unsigned timeout_seconds) {
    state->cancellable = adopt_ref(g_cancellable_new());
    const auto uri = http_uri(text);
    if (!uri) {
        // Reported from the loop, as every other failure is.
        state->arm(0, state);
        return;
    }
    state->session = share_ref(session);
    state->message = adopt_ref(soup_message_new_from_uri(SOUP_METHOD_GET, uri.get()));
    // The session's timeout only bounds each wait for the network; a server
    // that keeps trickling bytes is cut off by this overall deadline.
    state->arm(timeout_seconds * 1000, state);
    soup_session_send_async(state->session.get(), state->message.get(), G_PRIORITY_DEFAULT,
                            state->cancellable.get(), &State::on_sent, new Hold(state));
}

HttpGet::HttpGet(SoupSession* session, const std::string& uri, std::size_t cap, bool cut_at_cap,
                 unsigned timeout_seconds, std::function<void(std::optional<std::string>)> done)
    : state_(std::make_shared<State>()) {
    state_->done = std::move(done);
    state_->cap = cap;
    state_->cut_at_cap = cut_at_cap;
    State::start(state_, session, uri, timeout_seconds);
}

HttpGet::~HttpGet() {
    cancel();
}

void HttpGet::cancel() {
    state_->cancel();
}

}  // namespace vantor
