// Guards the fetching of the version file against real servers on 127.0.0.1:
// the body of a good answer arrives, capped; every kind of failure ends in the
// empty text, soon; a server that stalls or trickles is cut off at the time-out
// while the main loop keeps running; and a check that is cancelled or
// destroyed mid-request never reports, nor touches freed memory.
#include <gio/gio.h>
#include <glibmm/main.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "gui_fixture.h"
#include "system/config.h"
#include "system/update_check.h"
#include "version_text.h"

namespace vantor::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kVersionFile = "document.write('v3.6');";

// What a check reported, and when.
struct Report {
    int calls = 0;
    std::string body;
    Clock::time_point started = Clock::now();
    Clock::time_point at;
    double seconds() const { return std::chrono::duration<double>(at - started).count(); }
};

// Starts a check that records into report; done must not run from within the
// constructor, whatever happens to the request.
std::unique_ptr<UpdateCheck> start_check(const std::string& site, Report& report) {
    report.started = Clock::now();
    auto check = std::make_unique<UpdateCheck>(site, [&report](std::string body) {
        ++report.calls;
        report.body = std::move(body);
        report.at = Clock::now();
    });
    EXPECT_EQ(report.calls, 0) << "reported from within the constructor";
    return check;
}

// Counts the ticks of a 10 ms timer, to see that the main loop keeps running.
class Ticker {
  public:
    Ticker()
        : tick_(Glib::signal_timeout().connect(
              [this] {
                  ++ticks_;
                  return true;
              },
              10)) {}
    ~Ticker() { tick_.disconnect(); }
    int ticks() const { return ticks_; }

  private:
    int ticks_ = 0;
    sigc::connection tick_;
};

// The body bytes the large-body servers send: a pattern that shows which part
// of the stream arrived.
std::string pattern(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + i % 26);
    return text;
}

std::string loopback_site(const char* scheme, guint16 port) {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port);
}

// An HTTP(S) server on 127.0.0.1 whose answers a test scripts; it records the
// path and User-Agent of each request.
class ScriptedServer {
  public:
    using Handler = std::function<void(SoupServerMessage*)>;

    explicit ScriptedServer(Handler handler, GTlsCertificate* certificate = nullptr)
        : handler_(std::move(handler)) {
        server_ = adopt_ref(certificate != nullptr
                                ? soup_server_new("tls-certificate", certificate, nullptr)
                                : soup_server_new(nullptr, nullptr));
        GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
        GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
        const auto options =
            certificate != nullptr ? SOUP_SERVER_LISTEN_HTTPS : SoupServerListenOptions(0);
        const bool listening = soup_server_listen(server_.get(), address, options, nullptr);
        g_object_unref(address);
        g_object_unref(loopback);
        if (!listening) throw std::runtime_error("scripted server does not listen");
        GSList* uris = soup_server_get_uris(server_.get());
        site_ = loopback_site(certificate != nullptr ? "https" : "http",
                              static_cast<guint16>(g_uri_get_port(static_cast<GUri*>(uris->data))));
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
        soup_server_add_handler(server_.get(), nullptr, &ScriptedServer::handle, this, nullptr);
    }

    const std::string& site() const { return site_; }
    std::vector<std::string> paths;
    std::vector<std::string> user_agents;

  private:
    static void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                       gpointer self) {
        auto* server = static_cast<ScriptedServer*>(self);
        server->paths.emplace_back(path);
        const char* agent = soup_message_headers_get_one(
            soup_server_message_get_request_headers(msg), "User-Agent");
        server->user_agents.emplace_back(agent != nullptr ? agent : "");
        server->handler_(msg);
    }

    Handler handler_;
    GObjectPtr<SoupServer> server_;
    std::string site_;
};

// A TCP server on 127.0.0.1 that answers with raw bytes, for the answers an
// HTTP server library will not give: silence, a trickle of one byte a second,
// an endless body. It counts the connections it accepted and those the client
// has closed.
class RawServer {
  public:
    enum class Answer { Silence, HeadTrickle, BodyTrickle, Endless };

    explicit RawServer(Answer answer)
        : answer_(answer),
          service_(adopt_ref(g_socket_service_new())),
          cancellable_(adopt_ref(g_cancellable_new())) {
        GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
        GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
        GSocketAddress* effective = nullptr;
        const bool listening = g_socket_listener_add_address(
            G_SOCKET_LISTENER(service_.get()), address, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP,
            nullptr, &effective, nullptr);
        g_object_unref(address);
        g_object_unref(loopback);
        if (!listening) throw std::runtime_error("raw server does not listen");
        site_ =
            loopback_site("http", g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(effective)));
        g_object_unref(effective);
        incoming_ =
            SignalConnection(service_.get(), "incoming", G_CALLBACK(&RawServer::on_incoming), this);
        g_socket_service_start(service_.get());
    }

    ~RawServer() {
        incoming_.disconnect();
        g_socket_service_stop(service_.get());
        g_socket_listener_close(G_SOCKET_LISTENER(service_.get()));
        g_cancellable_cancel(cancellable_.get());
        for (auto& connection : connections_) {
            if (connection->timer != 0) g_source_remove(connection->timer);
        }
        // The cancelled reads and writes still report; they point into this.
        if (!wait_until([this] { return pending_ == 0; }, 10s))
            ADD_FAILURE() << "raw server operations still pending";
        for (auto& connection : connections_)
            g_io_stream_close(G_IO_STREAM(connection->socket.get()), nullptr, nullptr);
    }

    const std::string& site() const { return site_; }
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
        Clock::time_point since = Clock::now();
    };

    static gboolean on_incoming(GSocketService*, GSocketConnection* socket, GObject*,
                                gpointer self) {
        auto* server = static_cast<RawServer*>(self);
        auto connection = std::make_unique<Connection>();
        connection->server = server;
        connection->socket =
            GObjectPtr<GSocketConnection>(G_SOCKET_CONNECTION(g_object_ref(socket)));
        auto* c = connection.get();
        server->connections_.push_back(std::move(connection));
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

    static GOutputStream* output(Connection* c) {
        return g_io_stream_get_output_stream(G_IO_STREAM(c->socket.get()));
    }

    static bool write_now(Connection* c, const std::string& bytes) {
        return g_output_stream_write_all(output(c), bytes.data(), bytes.size(), nullptr, nullptr,
                                         nullptr);
    }

    // Reads what the client sends until it closes the connection.
    void read(Connection* c) {
        ++pending_;
        g_input_stream_read_async(g_io_stream_get_input_stream(G_IO_STREAM(c->socket.get())),
                                  c->buffer, sizeof c->buffer, G_PRIORITY_DEFAULT,
                                  cancellable_.get(), &RawServer::on_read, c);
    }

    static void on_read(GObject* stream, GAsyncResult* result, gpointer data) {
        auto* c = static_cast<Connection*>(data);
        RawServer* server = c->server;
        --server->pending_;
        GError* error = nullptr;
        const gssize got = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, &error);
        if (got > 0) {
            server->read(c);
            return;
        }
        const bool ours = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        g_clear_error(&error);
        if (!ours) ++server->closed_by_client_;
    }

    void trickle(Connection* c, std::string bytes) {
        c->trickle = std::move(bytes);
        c->timer = g_timeout_add(1000, &RawServer::on_tick, c);
    }

    // Sends the next byte; the answer is finite, so the timer ends by itself.
    static gboolean on_tick(gpointer data) {
        auto* c = static_cast<Connection*>(data);
        if (c->trickle.empty() || !write_now(c, c->trickle.substr(0, 1))) {
            c->timer = 0;
            return G_SOURCE_REMOVE;
        }
        c->trickle.erase(0, 1);
        return G_SOURCE_CONTINUE;
    }

    // Writes the pattern as fast as the client takes it, until the client
    // closes the connection; a client that read it all would still be cut
    // off after 10 s, long after the check's own time-out.
    void write_more(Connection* c) {
        static const std::string chunk = pattern(26 * 2520);
        if (Clock::now() - c->since > 10s) return;
        ++pending_;
        g_output_stream_write_all_async(output(c), chunk.data(), chunk.size(), G_PRIORITY_DEFAULT,
                                        cancellable_.get(), &RawServer::on_written, c);
    }

    static void on_written(GObject* stream, GAsyncResult* result, gpointer data) {
        auto* c = static_cast<Connection*>(data);
        --c->server->pending_;
        if (g_output_stream_write_all_finish(G_OUTPUT_STREAM(stream), result, nullptr, nullptr))
            c->server->write_more(c);
    }

    Answer answer_;
    GObjectPtr<GSocketService> service_;
    GObjectPtr<GCancellable> cancellable_;
    SignalConnection incoming_;
    std::string site_;
    std::vector<std::unique_ptr<Connection>> connections_;
    int pending_ = 0;
    int closed_by_client_ = 0;
};

// An HTTPS server whose certificate is self-signed, made by the openssl tool.
struct SelfSignedServer {
    TempDir dir;
    std::unique_ptr<ScriptedServer> server;

    SelfSignedServer() {
        const std::string command =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
            "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
            dir.file("key.pem") + "' -out '" + dir.file("cert.pem") + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("openssl could not make a certificate");
        GError* error = nullptr;
        GTlsCertificate* certificate = g_tls_certificate_new_from_files(
            dir.file("cert.pem").c_str(), dir.file("key.pem").c_str(), &error);
        if (certificate == nullptr) {
            const std::string message = error->message;
            g_error_free(error);
            throw std::runtime_error("certificate: " + message);
        }
        server = std::make_unique<ScriptedServer>(
            [](SoupServerMessage* msg) {
                soup_server_message_set_status(msg, 200, nullptr);
                soup_server_message_set_response(msg, "text/javascript", SOUP_MEMORY_COPY,
                                                 kVersionFile.data(), kVersionFile.size());
            },
            certificate);
        g_object_unref(certificate);
    }
};

TEST(UpdateCheckRequest, AGoodAnswerReportsItsBodyOnceAndTheCheckMayGoMeanwhile) {
    ScriptedServer server([](SoupServerMessage* msg) {
        soup_server_message_set_status(msg, 200, nullptr);
        soup_server_message_set_response(msg, "text/javascript", SOUP_MEMORY_COPY,
                                         kVersionFile.data(), kVersionFile.size());
    });
    Report report;
    std::unique_ptr<UpdateCheck> check;
    check = std::make_unique<UpdateCheck>(server.site(), [&](std::string body) {
        ++report.calls;
        report.body = std::move(body);
        // The caller may run the main loop from within the report and let go
        // of the check meanwhile, as a program that quits right then does.
        Glib::signal_idle().connect_once([&] { check.reset(); });
        spin(100ms);
    });
    EXPECT_EQ(report.calls, 0) << "reported from within the constructor";
    ASSERT_TRUE(wait_until([&] { return report.calls > 0; }));
    EXPECT_EQ(report.body, kVersionFile);
    EXPECT_EQ(check, nullptr);
    ASSERT_EQ(server.paths.size(), 1u);
    EXPECT_EQ(server.paths[0], kVersionFilePath);
    EXPECT_EQ(server.user_agents[0], std::string("Vantor/") + kShortVersion);
}

// Failures that the check notices at once: each reports "" exactly once,
// before the time-out could have cut the check off. (How soon before depends
// on how busy the machine is; the time-out is the bound that tells them apart.)
constexpr std::chrono::seconds kBeforeTheTimeOut{UpdateCheck::kTimeoutSeconds};

struct FailureCase {
    const char* name;
    // Starts what the check talks to; returns what keeps it alive and the site.
    std::function<std::pair<std::shared_ptr<void>, std::string>()> serve;
    std::chrono::seconds within;
    bool tls = false;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

std::string failure_name(const testing::TestParamInfo<FailureCase>& info) {
    return info.param.name;
}

// A server that answers the version file's path with status and, whatever the
// status, a body naming a newer version.
std::pair<std::shared_ptr<void>, std::string> answering_with(guint status) {
    auto server = std::make_shared<ScriptedServer>([status](SoupServerMessage* msg) {
        soup_server_message_set_status(msg, status, nullptr);
        soup_server_message_set_response(msg, "text/javascript", SOUP_MEMORY_COPY,
                                         "document.write('v9.9');", 23);
    });
    return {server, server->site()};
}

// LeakSanitizer as built with GCC 12 misreads the dynamic thread-local
// storage of GLib's GnuTLS module under glibc 2.36, and its leak check then
// crashes at exit, unless its __tls_get_addr interception is off.
bool leak_check_breaks_on_tls() {
#if defined(__SANITIZE_ADDRESS__)
    const char* options = std::getenv("ASAN_OPTIONS");
    return options == nullptr ||
           std::string_view(options).find("intercept_tls_get_addr=0") == std::string_view::npos;
#else
    return false;
#endif
}

class UpdateCheckFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(UpdateCheckFailure, ReportsTheEmptyTextOnceAndSoon) {
    if (GetParam().tls && leak_check_breaks_on_tls())
        GTEST_SKIP() << "TLS under AddressSanitizer needs ASAN_OPTIONS=intercept_tls_get_addr=0";
    auto [keep, site] = GetParam().serve();
    Report report;
    auto check = start_check(site, report);
    ASSERT_TRUE(wait_until([&] { return report.calls > 0; }, 20s));
    EXPECT_EQ(report.body, "");
    EXPECT_LT(report.seconds(), GetParam().within.count());
    // Whatever else was still under way has been dropped by now and must
    // not report a second time.
    spin(200ms);
    EXPECT_EQ(report.calls, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, UpdateCheckFailure,
    testing::Values(
        FailureCase{"NotFound", [] { return answering_with(404); }, kBeforeTheTimeOut},
        FailureCase{"ServerError", [] { return answering_with(500); }, kBeforeTheTimeOut},
        FailureCase{"RedirectWithoutAddress", [] { return answering_with(302); },
                    kBeforeTheTimeOut},
        FailureCase{
            "RedirectLoop",
            [] {
                auto server = std::make_shared<ScriptedServer>([](SoupServerMessage* msg) {
                    soup_server_message_set_redirect(msg, 302,
                                                     std::string(kVersionFilePath).c_str());
                });
                return std::pair<std::shared_ptr<void>, std::string>{server, server->site()};
            },
            kBeforeTheTimeOut},
        FailureCase{"ConnectionRefused",
                    [] {
                        return std::pair<std::shared_ptr<void>, std::string>{
                            nullptr, loopback_site("http", closed_port())};
                    },
                    kBeforeTheTimeOut},
        FailureCase{"SelfSignedCertificate",
                    [] {
                        auto server = std::make_shared<SelfSignedServer>();
                        return std::pair<std::shared_ptr<void>, std::string>{
                            server, server->server->site()};
                    },
                    kBeforeTheTimeOut, true},
        FailureCase{
            "UnknownScheme",
            [] {
                return std::pair<std::shared_ptr<void>, std::string>{nullptr, "ftp://127.0.0.1"};
            },
            kBeforeTheTimeOut},
        FailureCase{"NoHost",
                    [] {
                        return std::pair<std::shared_ptr<void>, std::string>{nullptr, "http://"};
                    },
                    kBeforeTheTimeOut},
        FailureCase{"NotAnAddress",
                    [] {
                        return std::pair<std::shared_ptr<void>, std::string>{nullptr, "not a site"};
                    },
                    kBeforeTheTimeOut},
        // However the resolver fails, it is bounded by the time-out.
        FailureCase{"NameThatNeverResolves",
                    [] {
                        return std::pair<std::shared_ptr<void>, std::string>{
                            nullptr, "https://vantor.invalid"};
                    },
                    8s}),
    failure_name);

struct SlowCase {
    const char* name;
    RawServer::Answer answer;
    friend void PrintTo(const SlowCase& c, std::ostream* os) { *os << c.name; }
};

std::string slow_name(const testing::TestParamInfo<SlowCase>& info) {
    return info.param.name;
}

class UpdateCheckSlowServer : public testing::TestWithParam<SlowCase> {};

// However the server stalls, the check gives up at its time-out, drops the
// connection, and the main loop runs on all the while.
TEST_P(UpdateCheckSlowServer, IsCutOffAtTheTimeOutWhileTheLoopRuns) {
    RawServer server(GetParam().answer);
    Report report;
    Ticker ticker;
    auto check = start_check(server.site(), report);
    ASSERT_TRUE(wait_until([&] { return report.calls > 0; }, 20s));
    const int ticks = ticker.ticks();
    EXPECT_EQ(report.body, "");
    EXPECT_GT(report.seconds(), 4.5);
    EXPECT_LT(report.seconds(), 8.0);
    // 5 s of 10 ms ticks are about 500; a loop held up gets next to none.
    EXPECT_GT(ticks, 100);
    EXPECT_EQ(server.accepted(), 1);
    ASSERT_TRUE(wait_until([&] { return server.closed_by_client() == 1; }, 5s));
    EXPECT_EQ(report.calls, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, UpdateCheckSlowServer,
    testing::Values(SlowCase{"AcceptsAndNeverAnswers", RawServer::Answer::Silence},
                    SlowCase{"HeadOneByteASecond", RawServer::Answer::HeadTrickle},
                    SlowCase{"BodyOneByteASecond", RawServer::Answer::BodyTrickle}),
    slow_name);

// A body far larger than the cap: the check reports exactly its first
// kBodyCap bytes, at once, and stops reading.
TEST(UpdateCheckRequest, ABodyOfSeveralMegabytesIsCutAtTheCap) {
    WebServer server;
    server.serve(std::string(kVersionFilePath), pattern(8 * 1024 * 1024), "text/javascript");
    Report report;
    auto check = start_check(server.url(""), report);
    ASSERT_TRUE(wait_until([&] { return report.calls > 0; }, 20s));
    EXPECT_EQ(report.body.size(), UpdateCheck::kBodyCap);
    // Compared as a whole, not printed: a mismatch would fill the log.
    EXPECT_TRUE(report.body == pattern(UpdateCheck::kBodyCap)) << "not the body's start";
    EXPECT_LT(report.seconds(), UpdateCheck::kTimeoutSeconds);
    spin(200ms);
    EXPECT_EQ(report.calls, 1);
}

TEST(UpdateCheckRequest, AnEndlessBodyIsCutAtTheCapAndTheConnectionDropped) {
    RawServer server(RawServer::Answer::Endless);
    Report report;
    auto check = start_check(server.site(), report);
    ASSERT_TRUE(wait_until([&] { return report.calls > 0; }, 20s));
    EXPECT_EQ(report.body.size(), UpdateCheck::kBodyCap);
    EXPECT_TRUE(report.body == pattern(UpdateCheck::kBodyCap)) << "not the stream's start";
    EXPECT_LT(report.seconds(), UpdateCheck::kTimeoutSeconds);
    EXPECT_TRUE(wait_until([&] { return server.closed_by_client() == 1; }, 3s));
    EXPECT_EQ(report.calls, 1);
}

// Checks cancelled or destroyed while their request is under way, and one
// that has already reported, stay silent when their time-out passes; only a
// check still waiting then reports.
TEST(UpdateCheckRequest, NothingReportsAfterCancelDestructionOrItsAnswer) {
    RawServer silent(RawServer::Answer::Silence);
    WebServer served;
    served.serve(std::string(kVersionFilePath), kVersionFile, "text/javascript");

    Report cancelled, destroyed, answered, waiting;
    auto cancelled_check = start_check(silent.site(), cancelled);
    auto destroyed_check = start_check(silent.site(), destroyed);
    auto answered_check = start_check(served.url(""), answered);
    auto waiting_check = start_check(silent.site(), waiting);
    ASSERT_TRUE(wait_until([&] { return silent.accepted() == 3 && answered.calls == 1; }));
    EXPECT_EQ(answered.body, kVersionFile);

    cancelled_check->cancel();
    destroyed_check.reset();
    // Both drop their connections.
    ASSERT_TRUE(wait_until([&] { return silent.closed_by_client() == 2; }, 3s));

    // The waiting check started last, so when it reports, every other
    // time-out has passed too.
    ASSERT_TRUE(wait_until([&] { return waiting.calls > 0; }, 20s));
    EXPECT_EQ(waiting.body, "");
    EXPECT_EQ(cancelled.calls, 0);
    EXPECT_EQ(destroyed.calls, 0);
    EXPECT_EQ(answered.calls, 1);
    // A cancelled check may be cancelled again, and then destroyed.
    cancelled_check->cancel();
    cancelled_check.reset();
}

// Cancelling or destroying a check before the main loop has even run once.
TEST(UpdateCheckRequest, ACheckStoppedBeforeTheLoopRunsNeverReports) {
    WebServer server;
    server.serve(std::string(kVersionFilePath), kVersionFile, "text/javascript");
    Report cancelled, destroyed, control;
    auto cancelled_check = start_check(server.url(""), cancelled);
    cancelled_check->cancel();
    start_check(server.url(""), destroyed).reset();
    auto control_check = start_check(server.url(""), control);
    ASSERT_TRUE(wait_until([&] { return control.calls > 0; }));
    EXPECT_EQ(control.body, kVersionFile);
    spin(200ms);
    EXPECT_EQ(cancelled.calls, 0);
    EXPECT_EQ(destroyed.calls, 0);
}

}  // namespace
}  // namespace vantor::test
