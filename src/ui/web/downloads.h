// Files the pages of a launch name download: each is saved into the download
// folder under the name the site suggests, made safe and never overwriting
// another file. The data goes to a hidden name in the same folder and takes
// its final name only once complete, so a failed or cancelled download never
// leaves a file under that name; the hidden names of running downloads are
// recorded (download_records.h), so what a killed copy left is taken away at
// the next start. Its progress is reported while it runs, and a desktop
// notice says how it ended (with actions to open the file or its folder) or
// why it failed: a full disk stops it at once.
//
// A download a page starts without the user's click or key waits until the
// page decides it (WebView::consider_download(): its first goes on, later ones
// as the user answers); one it may not have is dropped without a word.
#pragma once

#include <sigc++/signal.h>
#include <sigc++/trackable.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "download_records.h"
#include "gobject_ptr.h"
#include "system/desktop_notifications.h"
#include "web/engine_types.h"

namespace vantor {

class Downloads : public sigc::trackable {
  public:
    using Id = std::uint64_t;
    // What a running download shows.
    struct Progress {
        Id id = 0;
        std::string file_name;       // its final name, once chosen; empty before
        double fraction = -1;        // 0 to 1; below 0 while the size is unknown
        std::uint64_t received = 0;  // bytes so far
        std::uint64_t total = 0;     // as the server said; 0 when it did not
        // The size the server said is more than the download folder's disk
        // had free when it began.
        bool beyond_free_space = false;
    };

    // Downloads of the context's pages go into folder (created when missing);
    // notices appear under app_name; open_uri opens a file or folder address.
    // The partial files of running downloads are recorded in records_folder,
    // where the partial files a killed copy left are found and taken away
    // (aside, at once).
    Downloads(WebKitWebContext* context, std::string folder, std::string records_folder,
              std::string app_name, std::function<void(const std::string& uri)> open_uri);
    // Cancels what still runs, as cancel_all() does.
    ~Downloads();
    Downloads(const Downloads&) = delete;
    Downloads& operator=(const Downloads&) = delete;

    // The downloads running now, in the order they started.
    std::vector<Progress> running() const;

    // Stops a download; its notice says it was cancelled.
    void cancel(Id id);

    // Stops every running download and removes what they had written, at
    // once and without notices: the program is quitting.
    void cancel_all();

    // A download started, progressed or ended.
    sigc::signal<void()>& signal_changed() { return changed_; }

  private:
    struct Download;
    static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self);
    static gboolean on_decide_destination(WebKitDownload* download, char* suggested, gpointer data);
    static void on_received_data(WebKitDownload* download, guint64 length, gpointer data);
    static void on_failed(WebKitDownload* download, GError* error, gpointer data);
    static void on_finished(WebKitDownload* download, gpointer data);

    bool decide_destination(Download& download, const std::string& suggested);
    // The page's answer to a download it started by itself.
    void on_decided(Id id, bool go_on);
    // Chooses the file and lets the engine write.
    void start_writing(Download& download);
    void fail(Download& download, std::string why);
    void finish(Download& download);
    // Why a download that ended without an error is not whole: the server
    // said how much was coming and sent less. Empty when it is whole.
    static std::string short_of_length(Download& download);
    // Gives the complete file its name (the next free one, should another
    // file have taken it meanwhile); false with the reason set when it cannot.
    bool claim_name(Download& download);
    // Takes away what a download that did not end well left on disk.
    void clean_up(Download& download);
    void notify_done(const std::string& path);
    void notify_failed(const std::string& name, const std::string& why);
    bool name_taken(const std::string& name) const;
    void changed();

    std::string folder_;
    std::function<void(const std::string&)> open_uri_;
    DesktopNotifications notifications_;
    DownloadRecords records_;
    std::map<Id, std::unique_ptr<Download>> downloads_;
    Id next_id_ = 1;
    gint64 last_report_ = 0;       // monotonic time of the last progress report
    bool report_pending_ = false;  // one comes once the interval has passed
    sigc::signal<void()> changed_;
    SignalConnection download_started_;
    // Lets an answer that comes after this object is gone find that out.
    std::shared_ptr<Downloads*> alive_ = std::make_shared<Downloads*>(this);
};

}  // namespace vantor
