/*
 * Runs one look-up as a chain of callbacks on the main loop. The page's GET leads to on_page.
 * on_page tries the named icons one at a time, and each icon that arrives is decoded on a worker.
 * The first icon that decodes, or the end of the list, calls finish. SitePreview holds the current
 * LookUp, and each request in flight and each pending decode also keeps it alive. Once ended is
 * set, by finish or abandon, every later callback returns without touching the proposal.
 */
#include "site_preview.h"

#include <libsoup/soup.h>

#include <vector>

#include "background.h"
#include "gobject_ptr.h"
#include "page_summary.h"

namespace vantor {

namespace {

// Waits on one connection or read longer than this end the request.
constexpr unsigned kSecondsPerRequest = 10;
// Sites name more icons than are worth trying.
constexpr std::size_t kIconsTried = 4;
// Each read asks for up to this much. Reading a full kLargestPage page therefore takes at least
// eight reads.
constexpr gsize kReadSize = 64 * 1024;
constexpr const char* kUserAgent = "Mozilla/5.0 (X11; Linux x86_64) Vantor Web Apps";

}  // namespace

// Shared ownership lets a look-up outlive SitePreview's hold on it while its requests wind down.
// The deadline holds only a raw pointer to it.
struct SitePreview::LookUp : std::enable_shared_from_this<SitePreview::LookUp> {
    GObjectPtr<SoupSession> session;
    // Every request and read of the look-up uses this one cancellable, so a single cancel stops
    // them all.
    GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
    // Set by SitePreview::look_up. It is emptied by finish or abandon, so it runs at most once.
    std::function<void(SiteProposal)> done;
    SiteProposal proposal;
    std::vector<std::string> icons;
    // Points one past the icon being fetched. on_icon reads icons[next_icon - 1] to learn which
    // address answered.
    std::size_t next_icon = 0;
    // The GLib source id of the deadline, or 0 when none is pending.
    guint deadline = 0;
    bool ended = false;

    // The deadline's data is this object's raw pointer, so the source must go with it.
    ~LookUp() {
        if (deadline != 0) g_source_remove(deadline);
    }

    // Ends the look-up with what it has; nothing more is called.
    void finish() {
        if (ended) return;
        ended = true;
        // Any request or read still pending ends cancelled, and its callback then sees ended and
        // returns.
        g_cancellable_cancel(cancellable.get());
        if (deadline != 0) g_source_remove(deadline);
        deadline = 0;
        // The callable is moved to a local first. It stays alive through the call even if that
        // call reaches abandon() or drops this look-up, and done is empty from here on.
        auto call = std::move(done);
        if (call) call(std::move(proposal));
    }

    // Ends the look-up without calling done. The deadline is not removed here; it is removed when
    // the look-up itself is destroyed, and if it fires first, finish returns at ended.
    void abandon() {
        ended = true;
        done = nullptr;
        g_cancellable_cancel(cancellable.get());
    }

    // One GET: the body up to `cap` bytes; `over` says it had more.
    struct Get {
        std::shared_ptr<LookUp> look_up;
        GObjectPtr<SoupMessage> message;
        GObjectPtr<GInputStream> body_stream;
        std::string body;
        std::size_t cap;
        bool over = false;
        // Called once per Get: with an error, or with null once the body has been read to its end
        // or to cap.
        void (*then)(Get& get, const GError* error);
    };

    void get(const std::string& uri, std::size_t cap, void (*then)(Get&, const GError*)) {
        // Made on the heap so it outlives this call. on_sent takes ownership of it back.
        auto* request = new Get{shared_from_this(), {}, {}, {}, cap, false, then};
        request->message.reset(soup_message_new("GET", uri.c_str()));
        // soup_message_new gives null for an address it cannot parse. In that case then runs at
        // once, before get returns, with an invalid-argument error built here.
        if (!request->message) {
            GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_INVALID_ARGUMENT,
                                                "the address cannot be requested");
            then(*request, error);
            g_error_free(error);
            delete request;
            return;
        }
        soup_session_send_async(session.get(), request->message.get(), G_PRIORITY_DEFAULT,
                                cancellable.get(), on_sent, request);
    }

    static void on_sent(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Get> request(static_cast<Get*>(data));
        GError* error = nullptr;
        GInputStream* stream = soup_session_send_finish(SOUP_SESSION(source), result, &error);
        // The error is owned here, so it is freed on every return below.
        const GErrorPtr owned(error);
        if (request->look_up->ended) {
            // A stream that arrives after the end has no other owner, so it is unreffed here.
            if (stream != nullptr) g_object_unref(stream);
            return;
        }
        if (stream == nullptr) {
            request->then(*request, error);
            return;
        }
        request->body_stream.reset(stream);
        read_more(std::move(request));
    }

    static void read_more(std::unique_ptr<Get> request) {
        auto* stream = request->body_stream.get();
        auto* cancellable = request->look_up->cancellable.get();
        // release() passes the Get into the read's user data, and on_read takes it back.
        g_input_stream_read_bytes_async(stream, kReadSize, G_PRIORITY_DEFAULT, cancellable, on_read,
                                        request.release());
    }

    static void on_read(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Get> request(static_cast<Get*>(data));
        GError* error = nullptr;
        const GBytesPtr bytes(
            g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error));
        const GErrorPtr owned(error);
        if (request->look_up->ended) return;
        if (!bytes) {
            request->then(*request, error);
            return;
        }
        gsize size = 0;
        const auto* piece = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
        // A read of zero bytes means the body has ended.
        if (size == 0) {
            request->then(*request, nullptr);
            return;
        }
        request->body.append(piece, size);
        // For an icon capped at 1 MiB and read in full 64 KiB pieces, 16 reads reach exactly the
        // cap. The 17th goes over, so the body is cut back to 1 MiB and marked over.
        if (request->body.size() > request->cap) {
            // Enough: the rest is never read, and the connection goes.
            request->over = true;
            request->body.resize(request->cap);
            request->then(*request, nullptr);
            return;
        }
        read_more(std::move(request));
    }

    // Only a 2xx status counts as an answer.
    static bool answered(const Get& request) {
        const auto status = soup_message_get_status(request.message.get());
        return status >= 200 && status < 300;
    }

    // The session's per-request time-out, kSecondsPerRequest, shows up as G_IO_ERROR_TIMED_OUT.
    // Any other error passes its own message through unchanged.
    static std::string reason(const GError* error) {
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT))
            return "the site did not answer in time";
        return error->message;
    }

    static void on_page(Get& request, const GError* error) {
        auto& look_up = *request.look_up;
        if (error != nullptr) {
            look_up.proposal.problem = reason(error);
            look_up.finish();
            return;
        }
        // reached only means some response came back, whatever its status.
        look_up.proposal.reached = true;
        GUri* final_uri = soup_message_get_uri(request.message.get());
        // The page is summarized against the address the message ended at, taken from the message
        // after sending.
        const GText page_uri(g_uri_to_string(final_uri));
        const auto summary = summarize_page(request.body, page_uri.get());
        // A page with a non-2xx status gives no title, but its icons are still tried. problem then
        // reads, for example, "the site answered 404 Not Found".
        if (answered(request)) {
            look_up.proposal.title = summary.title;
        } else {
            look_up.proposal.problem =
                "the site answered " +
                std::to_string(soup_message_get_status(request.message.get())) + " " +
                (soup_message_get_reason_phrase(request.message.get()) != nullptr
                     ? soup_message_get_reason_phrase(request.message.get())
                     : "");
        }
        look_up.icons = summary.icons;
        // Only the first kIconsTried named icons are tried, in the order the summary lists them.
        if (look_up.icons.size() > kIconsTried) look_up.icons.resize(kIconsTried);
        look_up.try_next_icon();
    }

    // Once every icon has been tried, the look-up finishes without an icon. icon_problem keeps the
    // last reason recorded, if any.
    void try_next_icon() {
        if (next_icon >= icons.size()) {
            finish();
            return;
        }
        get(icons[next_icon++], kLargestSiteIcon, on_icon);
    }

    static void on_icon(Get& request, const GError* error) {
        auto& look_up = *request.look_up;
        // Copied, because the decode callback uses it after this Get is gone.
        const auto uri = look_up.icons[look_up.next_icon - 1];
        // A failed or non-2xx icon request records no reason and simply moves on.
        if (error != nullptr || !answered(request)) {
            look_up.try_next_icon();
            return;
        }
        if (request.over) {
            look_up.proposal.icon_problem = "the site's icon is far too large";
            look_up.try_next_icon();
            return;
        }
        // Decoding, even within bounds, is no work for the main thread.
        auto self = request.look_up;
        run_in_background<IconImage>(
            [bytes = std::move(request.body)] {
                return decode_icon(bytes, IconKinds::SiteIcons, kLargestIconSide);
            },
            [self, uri](IconImage icon) {
                // If a deadline or cancel ended the look-up during the decode, the decoded icon is
                // dropped.
                if (self->ended) return;
                if (icon) {
                    self->proposal.icon = std::move(icon);
                    self->proposal.icon_uri = uri;
                    // A good icon clears any reason that an earlier icon left behind.
                    self->proposal.icon_problem.clear();
                    self->finish();
                    return;
                }
                self->proposal.icon_problem = "the site's icon " + icon.problem;
                self->try_next_icon();
            });
    }

    static gboolean on_deadline(gpointer data) {
        // Kept while it ends: the one who waits for it may let it go.
        const auto look_up = static_cast<LookUp*>(data)->shared_from_this();
        // Zeroed first, so that neither finish nor the destructor removes a source that GLib
        // removes once this returns G_SOURCE_REMOVE.
        look_up->deadline = 0;
        // A site that answered keeps its title and any icon problem so far. Only a site that never
        // answered gets the time-out as its reason.
        if (!look_up->proposal.reached)
            look_up->proposal.problem = "the site did not answer in time";
        look_up->finish();
        return G_SOURCE_REMOVE;
    }
};

SitePreview::SitePreview() = default;

SitePreview::~SitePreview() {
    cancel();
}

void SitePreview::look_up(const std::string& uri, std::function<void(SiteProposal)> done) {
    // Only one look-up runs at a time: the previous one is abandoned, so its done is never called.
    cancel();
    auto look_up = std::make_shared<LookUp>();
    // Each look-up gets its own session. Its timeout is in seconds and applies to each connection
    // and read.
    look_up->session.reset(soup_session_new_with_options("timeout", kSecondsPerRequest,
                                                         "user-agent", kUserAgent, nullptr));
    // The look-up ends by its deadline, whatever the requests are waiting for;
    // it holds no reference, and takes the deadline along when it goes.
    look_up->deadline =
        g_timeout_add_seconds(kSecondsForLookUp, LookUp::on_deadline, look_up.get());
    // Weak, so that done, which the look-up holds, does not keep its own look-up alive.
    std::weak_ptr<LookUp> weak = look_up;
    look_up->done = [this, weak, done = std::move(done)](SiteProposal proposal) {
        // current_ is cleared only if it is still this look-up, so a newer look-up is never
        // dropped. It is cleared before done runs, so busy() is false inside done.
        if (const auto ending = weak.lock(); ending && ending == current_) current_.reset();
        done(std::move(proposal));
    };
    current_ = look_up;
    look_up->get(uri, kLargestPage, LookUp::on_page);
}

void SitePreview::cancel() {
    // Without a current look-up there is nothing to abandon.
    if (!current_) return;
    current_->abandon();
    current_.reset();
}

}  // namespace vantor
