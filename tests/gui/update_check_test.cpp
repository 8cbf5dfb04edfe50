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
#include "raw_server.h"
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

// An HTTPS server whose certificate is self-signed.
struct SelfSignedServer {
    TempDir dir;
    std::unique_ptr<ScriptedServer> server;

    SelfSignedServer() {
        const auto certificate = self_signed_certificate(dir);
        server = std::make_unique<ScriptedServer>(
            [](SoupServerMessage* msg) {
                soup_server_message_set_status(msg, 200, nullptr);
                soup_server_message_set_response(msg, "text/javascript", SOUP_MEMORY_COPY,
                                                 kVersionFile.data(), kVersionFile.size());
            },
            certificate.get());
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
