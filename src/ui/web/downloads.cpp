#include "web/downloads.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <glibmm/main.h>
#include <glibmm/miscutils.h>
#include <libsoup/soup.h>
#include <sigc++/adaptors/track_obj.h>
#include <stdio.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cerrno>
#include <cstring>

#include "address.h"
#include "background.h"
#include "file_name.h"
#include "files.h"
#include "web/web_view.h"

namespace vantor {

namespace {

// Progress is reported at most this often; a start and an end at once.
constexpr gint64 kReportInterval = G_USEC_PER_SEC / 10;

// The suffix the web engine gives the file it writes into before moving it to
// the destination it was given.
constexpr const char* kEngineWorkingSuffix = ".wkdownload";

// Moves from to the free name to; fails rather than replace a file that took
// that name meanwhile.
bool move_without_replacing(const std::string& from, const std::string& to, int& error) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    error = errno;
    if (error != EINVAL && error != ENOSYS) return false;
    // A file system that cannot rename that way: a second link, then the
    // first one goes.
    if (link(from.c_str(), to.c_str()) == 0) {
        g_unlink(from.c_str());
        return true;
    }
    error = errno;
    if (error == EEXIST) return false;
    // Nor links (FAT): a plain rename, once the name is seen to be free.
    if (path_exists(to)) {
        error = EEXIST;
        return false;
    }
    if (g_rename(from.c_str(), to.c_str()) == 0) return true;
    error = errno;
    return false;
}

std::string why_failed(const GError* error, const std::string& folder) {
    const std::string detail = error != nullptr && error->message != nullptr ? error->message : "";
    if (error != nullptr && error->domain == WEBKIT_DOWNLOAD_ERROR) {
        switch (error->code) {
            case WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER:
                return "It was cancelled.";
            case WEBKIT_DOWNLOAD_ERROR_NETWORK:
                return "The connection to the server broke off (" + detail + ").";
            case WEBKIT_DOWNLOAD_ERROR_DESTINATION:
                // The engine words the system's reason as the system does.
                for (const int full : {ENOSPC, EDQUOT}) {
                    if (detail.find(g_strerror(full)) != std::string::npos)
                        return "The disk of the download folder " + folder + " is full.";
                }
                return "It could not be written to the download folder (" + detail + ").";
        }
    }
    return detail.empty() ? "It failed." : detail + ".";
}

// What the disk of the folder has free for the user, in bytes; nullopt when
// it cannot be told.
std::optional<std::uint64_t> free_space(const std::string& folder) {
    struct statvfs disk {};
    if (statvfs(folder.c_str(), &disk) != 0) return std::nullopt;
    return std::uint64_t{disk.f_bavail} * std::uint64_t{disk.f_frsize};
}

std::uint64_t announced_length(WebKitDownload* download) {
    WebKitURIResponse* response = webkit_download_get_response(download);
    return response != nullptr ? webkit_uri_response_get_content_length(response) : 0;
}

}  // namespace

struct Downloads::Download {
    Downloads* owner = nullptr;
    Id id = 0;
    GObjectPtr<WebKitDownload> download;
    std::vector<SignalConnection> connections;
    // Whether it may be written: a page's automatic download waits for the
    // page's answer, and one it may not have is stopped.
    enum class Decision { Go, Waiting, Stop } decision = Decision::Go;
    bool destination_asked = false;  // the engine waits for a file
    std::string suggested;           // the name the site suggests
    std::string name;                // the final name, once chosen
    std::string partial_path;        // where the data goes until complete
    std::string why_failed;          // set once it failed
    bool beyond_free_space = false;
    bool ended = false;
};

Downloads::Downloads(WebKitWebContext* context, std::string folder, std::string records_folder,
                     std::string app_name, std::function<void(const std::string& uri)> open_uri)
    : folder_(std::move(folder)),
      open_uri_(std::move(open_uri)),
      notifications_(std::move(app_name)),
      records_(records_folder, kEngineWorkingSuffix),
      download_started_(context, "download-started", G_CALLBACK(&Downloads::on_download_started),
                        this) {
    // What a copy that was killed while downloading left; nothing to do
    // (and no thread) for a launch name that never downloaded.
    if (g_file_test(records_folder.c_str(), G_FILE_TEST_IS_DIR)) {
        run_in_background<std::vector<std::string>>(
            [records_folder] {
                return DownloadRecords::clean_up(records_folder, kEngineWorkingSuffix);
            },
            [](std::vector<std::string>) {});
    }
}

Downloads::~Downloads() {
    cancel_all();
    *alive_ = nullptr;
}

std::vector<Downloads::Progress> Downloads::running() const {
    std::vector<Progress> list;
    for (const auto& [id, download] : downloads_) {
        if (download->ended || download->name.empty()) continue;
        Progress progress;
        progress.id = id;
        progress.file_name = download->name;
        progress.received = webkit_download_get_received_data_length(download->download.get());
        progress.total = announced_length(download->download.get());
        progress.beyond_free_space = download->beyond_free_space;
        if (progress.total > 0)
            progress.fraction = std::min(1.0, double(progress.received) / double(progress.total));
        list.push_back(progress);
    }
    return list;
}

void Downloads::on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
    auto* downloads = static_cast<Downloads*>(self);
    auto entry = std::make_unique<Download>();
    entry->owner = downloads;
    entry->id = downloads->next_id_++;
    entry->download = share_ref(download);
    Download* data = entry.get();
    entry->connections.emplace_back(download, "decide-destination",
                                    G_CALLBACK(&Downloads::on_decide_destination), data);
    entry->connections.emplace_back(download, "received-data",
                                    G_CALLBACK(&Downloads::on_received_data), data);
    entry->connections.emplace_back(download, "failed", G_CALLBACK(&Downloads::on_failed), data);
    entry->connections.emplace_back(download, "finished", G_CALLBACK(&Downloads::on_finished),
                                    data);
    const Id id = entry->id;
    downloads->downloads_.emplace(id, std::move(entry));

    WebView* view = WebView::of(webkit_download_get_web_view(download));
    if (view == nullptr) return;  // the program's own
    const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
    if (view->started_without_gesture(uri != nullptr ? uri : "")) {
        data->decision = Download::Decision::Waiting;
        view->consider_download(
            [alive = std::weak_ptr<Downloads*>(downloads->alive_), id](bool go_on) {
                if (const auto owner = alive.lock(); owner && *owner != nullptr)
                    (*owner)->on_decided(id, go_on);
            });
    }
    // Last: it may close the view's window (one opened only for the download).
    view->signal_download_started().emit();
}

gboolean Downloads::on_decide_destination(WebKitDownload*, char* suggested, gpointer data) {
    auto* download = static_cast<Download*>(data);
    return download->owner->decide_destination(*download, suggested != nullptr ? suggested : "");
}

void Downloads::on_decided(Id id, bool go_on) {
    const auto found = downloads_.find(id);
    if (found == downloads_.end() || found->second->ended) return;
    Download& download = *found->second;
    if (download.decision != Download::Decision::Waiting) return;
    if (!go_on) {
        download.decision = Download::Decision::Stop;
        webkit_download_cancel(download.download.get());
        return;
    }
    download.decision = Download::Decision::Go;
    if (download.destination_asked) start_writing(download);
}

bool Downloads::decide_destination(Download& download, const std::string& suggested) {
    download.suggested = suggested;
    download.destination_asked = true;
    // Without a destination the engine waits (or, stopped, ends).
    if (download.decision == Download::Decision::Go) start_writing(download);
    return true;
}

void Downloads::start_writing(Download& download) {
    download.name = safe_file_name(download.suggested);
    WebKitURIResponse* response = webkit_download_get_response(download.download.get());
    const guint status = response != nullptr ? webkit_uri_response_get_status_code(response) : 0;
    if (status >= 400) {
        // The body is the server's excuse, not the file.
        fail(download, "The server answered " + std::to_string(status) + " " +
                           soup_status_get_phrase(status) + ".");
        return;
    }
    if (folder_.empty() || g_mkdir_with_parents(folder_.c_str(), 0755) != 0 ||
        g_access(folder_.c_str(), W_OK | X_OK) != 0) {
        const int error = folder_.empty() ? ENOENT : errno;
        fail(download,
             "The download folder " + folder_ + " cannot be written (" + g_strerror(error) + ").");
        return;
    }
    const auto name =
        next_free_name(download.name, [this](const std::string& name) { return name_taken(name); });
    if (name.empty()) {
        fail(download, "Every name for it is taken in " + folder_ + ".");
        return;
    }
    download.name = name;
    download.partial_path = Glib::build_filename(folder_, partial_file_name(name));
    GText uri(g_filename_to_uri(download.partial_path.c_str(), nullptr, nullptr));
    if (!uri) {
        fail(download, "The download folder " + folder_ + " is no absolute path.");
        return;
    }
    // Shown as it comes in, with a word that it will not fit: the disk fills
    // before it ends, and it stops then.
    const auto total = announced_length(download.download.get());
    const auto free = free_space(folder_);
    download.beyond_free_space = total > 0 && free && total > *free;
    records_.add(download.partial_path);
    webkit_download_set_destination(download.download.get(), uri.get());
    changed();
}

bool Downloads::name_taken(const std::string& name) const {
    for (const auto& [id, download] : downloads_) {
        if (!download->ended && download->name == name && !download->partial_path.empty())
            return true;
    }
    const auto partial = Glib::build_filename(folder_, partial_file_name(name));
    return path_exists(Glib::build_filename(folder_, name)) || path_exists(partial) ||
           path_exists(partial + kEngineWorkingSuffix);
}

void Downloads::on_received_data(WebKitDownload*, guint64, gpointer data) {
    auto* download = static_cast<Download*>(data);
    Downloads* owner = download->owner;
    if (owner->report_pending_) return;
    const gint64 now = g_get_monotonic_time();
    if (now - owner->last_report_ >= kReportInterval) {
        owner->last_report_ = now;
        owner->changed_.emit();
        return;
    }
    // Reported a moment later, so the last data that came shows too.
    owner->report_pending_ = true;
    Glib::signal_timeout().connect_once(sigc::track_obj(
                                            [owner] {
                                                owner->report_pending_ = false;
                                                owner->last_report_ = g_get_monotonic_time();
                                                owner->changed_.emit();
                                            },
                                            *owner),
                                        kReportInterval / 1000);
}

void Downloads::on_failed(WebKitDownload*, GError* error, gpointer data) {
    auto* download = static_cast<Download*>(data);
    // A failure of the program's own making (a refused destination) said why already.
    if (download->why_failed.empty())
        download->why_failed = why_failed(error, download->owner->folder_);
}

void Downloads::on_finished(WebKitDownload*, gpointer data) {
    auto* download = static_cast<Download*>(data);
    download->owner->finish(*download);
}

void Downloads::fail(Download& download, std::string why) {
    download.why_failed = std::move(why);
    webkit_download_cancel(download.download.get());
}

void Downloads::cancel(Id id) {
    const auto found = downloads_.find(id);
    if (found == downloads_.end() || found->second->ended) return;
    fail(*found->second, "It was cancelled.");
}

void Downloads::finish(Download& download) {
    if (download.ended) return;
    download.ended = true;
    if (download.decision == Download::Decision::Stop) {
        // A page's download it may not have: nothing was written, and
        // nothing is said, or a page could fill the desktop with notices.
        clean_up(download);
    } else {
        if (download.why_failed.empty()) download.why_failed = short_of_length(download);
        if (download.why_failed.empty() && claim_name(download)) {
            notify_done(Glib::build_filename(folder_, download.name));
        } else {
            clean_up(download);
            notify_failed(download.name, download.why_failed);
        }
    }
    records_.remove(download.partial_path);
    // The entry goes once the engine's signal has returned.
    Glib::signal_idle().connect_once(
        sigc::track_obj([this, id = download.id] { downloads_.erase(id); }, *this));
    last_report_ = 0;
    changed();
}

std::string Downloads::short_of_length(Download& download) {
    // A server that closes the connection early may still have said how much
    // was coming: the length of the body as sent, which is the file's own
    // unless the server compressed it on the way.
    WebKitURIResponse* response = webkit_download_get_response(download.download.get());
    SoupMessageHeaders* headers =
        response != nullptr ? webkit_uri_response_get_http_headers(response) : nullptr;
    const char* encoding =
        headers != nullptr ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
    const bool as_sent = encoding == nullptr || g_ascii_strcasecmp(encoding, "identity") == 0;
    const guint64 total =
        response != nullptr && as_sent ? webkit_uri_response_get_content_length(response) : 0;
    const guint64 received = webkit_download_get_received_data_length(download.download.get());
    if (total == 0 || received >= total) return {};
    GText got(g_format_size(received)), expected(g_format_size(total));
    return std::string("The server stopped after ") + got.get() + " of " + expected.get() + ".";
}

bool Downloads::claim_name(Download& download) {
    // Another file may have taken the name while this one came in: the next
    // free name then.
    std::string name = download.name;
    int error = 0;
    for (int attempt = 0; attempt < 100 && !name.empty(); ++attempt) {
        if (move_without_replacing(download.partial_path, Glib::build_filename(folder_, name),
                                   error)) {
            download.name = name;
            return true;
        }
        if (error != EEXIST) break;
        name =
            next_free_name(download.name, [this](const std::string& n) { return name_taken(n); });
    }
    download.why_failed =
        std::string("It could not be given its name (") + g_strerror(error) + ").";
    return false;
}

void Downloads::clean_up(Download& download) {
    if (download.partial_path.empty()) return;
    g_unlink(download.partial_path.c_str());
    g_unlink((download.partial_path + kEngineWorkingSuffix).c_str());
}

void Downloads::cancel_all() {
    for (auto& [id, download] : downloads_) {
        if (download->ended) continue;
        download->ended = true;
        // No notice, no report: the program is going.
        download->connections.clear();
        webkit_download_cancel(download->download.get());
        clean_up(*download);
        records_.remove(download->partial_path);
    }
    downloads_.clear();
}

void Downloads::notify_done(const std::string& path) {
    DesktopNotifications::Notice notice;
    notice.title = "Download complete";
    notice.body = Glib::path_get_basename(path);
    notice.icon = "document-save";
    notice.actions = {{"default", "Open"}, {"open", "Open"}, {"show-folder", "Show in Folder"}};
    const std::string file = file_address(path);
    const std::string folder = file_address(folder_);
    notifications_.show(notice, [this, file, folder](const std::string& key) {
        open_uri_(key == "show-folder" ? folder : file);
    });
}

void Downloads::notify_failed(const std::string& name, const std::string& why) {
    DesktopNotifications::Notice notice;
    notice.title = "Download failed";
    notice.body = (name.empty() ? std::string("The file") : name) + " was not saved. " + why;
    notice.icon = "dialog-error";
    notifications_.show(notice);
}

void Downloads::changed() {
    changed_.emit();
}

}  // namespace vantor
