// Guards what happens to a file a page offers: it lands in the download
// folder (made when missing) under the site's name made safe and never over
// another file, is written under a hidden name until complete, shows its
// progress along the bottom of the window while it runs (one that never ends
// too, with its size so far and a Cancel), and ends with a desktop notice
// that opens the file or its folder, or says why it failed. Quitting stops it
// and leaves nothing behind. A page gets one download without the user's
// click; further ones wait for the user's answer, kept for the site; a window
// opened only to download closes once the download has begun.
#include <dirent.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "gui_fixture.h"
#include "loopback_server.h"
#include "notification_service.h"
#include "page_helpers.h"
#include "windows/permission_bar.h"

namespace vantor::test {
namespace {

using namespace std::chrono_literals;
using Reply = LoopbackServer::Reply;

// The names in a folder, hidden ones included; empty when there is no folder.
std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(dir);
    }
    return names;
}

// Bytes that differ all along, so a file cut or shifted anywhere shows.
std::string file_body(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        body[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return body;
}

Reply attachment(const std::string& file_name, std::string body,
                 std::string type = "application/octet-stream") {
    Reply reply;
    reply.content_type = std::move(type);
    reply.headers = {{"Content-Disposition", "attachment; filename=\"" + file_name + "\""}};
    reply.body = std::move(body);
    return reply;
}

// The program with its notices going to the stand-in and the addresses it
// opens recorded.
struct Session {
    TempDir dir;
    LoopbackServer server;
    NotificationService notices;
    std::vector<std::string> opened;
    Platform platform = test_platform(dir, "Portal");
    std::string downloads = platform.places.download_dir;

    Session() {
        platform.open_uri = [this](const std::string& uri) { opened.push_back(uri); };
    }
    // Waits for the next notice after the count seen so far.
    const NotificationService::Notice* next_notice(std::size_t seen) {
        if (!wait_until([&] { return notices.notices().size() > seen; })) return nullptr;
        return &notices.notices()[seen];
    }
};

TEST(Downloads, AnAttachmentLandsInTheDownloadFolderAndItsNoticeOpensIt) {
    Session s;
    const std::string body = file_body(300'000);
    s.server.serve_page("/", filling_page(R"(<a id=it href="/report">the report</a>)"));
    s.server.serve("/report", attachment("report.pdf", body, "application/pdf"));
    store_address(s.dir, s.server.url("/"));
    ASSERT_FALSE(file_exists(s.downloads)) << "the folder is made when missing";
    auto app = App::create(s.platform);
    run_app(app, [&] {
        Gtk::Window* window = wait_for_page({.uri = s.server.url("/")});
        ASSERT_NE(window, nullptr);
        pointer_at(view_widget(*window), 200, 150, "click 1");
        const auto* notice = s.next_notice(0);
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->title, "Download complete");
        EXPECT_EQ(notice->body, "report.pdf");
        EXPECT_EQ(notice->app_name, "Portal");
        EXPECT_EQ(names_in(s.downloads), std::set<std::string>{"report.pdf"})
            << "nothing else left in the folder";
        EXPECT_EQ(read_file(s.downloads + "/report.pdf"), body);
        EXPECT_EQ(page_uri(*window), s.server.url("/")) << "the page stays";

        ASSERT_TRUE(notice->has_action("open"));
        ASSERT_TRUE(notice->has_action("show-folder"));
        s.notices.invoke(notice->id, "open");
        ASSERT_TRUE(wait_until([&] { return s.opened.size() == 1; }));
        s.notices.invoke(notice->id, "show-folder");
        ASSERT_TRUE(wait_until([&] { return s.opened.size() == 2; }));
    });
    EXPECT_EQ(s.opened, (std::vector<std::string>{"file://" + s.downloads + "/report.pdf",
                                                  "file://" + s.downloads}));
}

TEST(Downloads, ADownloadLinkKeepsItsNameAndNeverOverwrites) {
    Session s;
    // A type the view could show: only the link's attribute makes it a download.
    Reply text;
    text.content_type = "text/plain";
    text.body = "the site's notes";
    s.server.serve("/notes", text);
    s.server.serve_page("/",
                        filling_page(R"(<a id=it href="/notes" download="notes.txt">notes</a>)"));
    store_address(s.dir, s.server.url("/"));
    g_mkdir_with_parents(s.downloads.c_str(), 0700);
    write_file(s.downloads + "/notes.txt", "mine");
    write_file(s.downloads + "/notes (1).txt", "mine too");
    auto app = App::create(s.platform);
    run_app(app, [&] {
        Gtk::Window* window = wait_for_page({.uri = s.server.url("/")});
        ASSERT_NE(window, nullptr);
        pointer_at(view_widget(*window), 200, 150, "click 1");
        const auto* notice = s.next_notice(0);
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->title, "Download complete");
        EXPECT_EQ(notice->body, "notes (2).txt");
    });
    EXPECT_EQ(read_file(s.downloads + "/notes.txt"), "mine");
    EXPECT_EQ(read_file(s.downloads + "/notes (1).txt"), "mine too");
    EXPECT_EQ(read_file(s.downloads + "/notes (2).txt"), "the site's notes");
    EXPECT_EQ(names_in(s.downloads).size(), 3u);
}

TEST(Downloads, SuggestedNamesLandAsSafeFilesInsideTheFolder) {
    struct Case {
        std::string suggested;  // the server's file name; empty for none
        std::string saved;
    };
    const std::vector<Case> cases = {
        {"../../.bashrc", "bashrc"},
        {"/etc/passwd", "passwd"},
        {".hidden", "hidden"},
        {"....", "download"},
        {std::string(10'000, 'x') + ".pdf", std::string(251, 'x') + ".pdf"},
        // No name at all, and a type the view cannot show: the address's name.
        {"", "blob.bin"},
    };
    Session s;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Reply reply = attachment(cases[i].suggested, "file " + std::to_string(i));
        if (cases[i].suggested.empty()) {
            reply.headers.clear();
            reply.content_type = "application/x-vantor-unknown";
        }
        s.server.serve("/files/" + std::to_string(i) + "/blob.bin", reply);
    }
    s.server.serve_page("/", "<title>start</title>");
    store_address(s.dir, s.server.url("/"));
    auto app = App::create(s.platform);
    run_app(app, [&] {
        MainWindow* window = wait_for_page({.uri = s.server.url("/")});
        ASSERT_NE(window, nullptr);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].suggested.substr(0, 40));
            // The program loads it, as it loads an address it is given.
            window->view().load_uri(s.server.url("/files/" + std::to_string(i) + "/blob.bin"));
            const auto* notice = s.next_notice(i);
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(notice->body, cases[i].saved);
            EXPECT_EQ(read_file(s.downloads + "/" + cases[i].saved), "file " + std::to_string(i));
        }
    });
    std::set<std::string> saved;
    for (const auto& c : cases)
        saved.insert(c.saved);
    EXPECT_EQ(names_in(s.downloads), saved);
    EXPECT_EQ(names_in(s.dir.path()),
              (std::set<std::string>{"cache", "config", "data", "downloads"}))
        << "nothing written beside the folder";
}

struct FailureCase {
    const char* name;
    Reply reply;
    bool folder_unwritable = false;
    std::string why;  // what the notice says, in part
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

Reply cut_short(Reply::Delivery delivery) {
    Reply reply = attachment("big.bin", file_body(200'000));
    reply.delivery = delivery;
    return reply;
}

class DownloadFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(DownloadFailure, SaysWhyAndLeavesNoFile) {
    Session s;
    s.server.serve("/file", GetParam().reply);
    s.server.serve_page("/", filling_page(R"(<a id=it href="/file" download="big.bin">file</a>)"));
    store_address(s.dir, s.server.url("/"));
    if (GetParam().folder_unwritable) {
        // A file where the folder would have to be made: not even root can write there.
        write_file(s.dir.file("not-a-folder"), "");
        s.platform.places.download_dir = s.downloads = s.dir.file("not-a-folder") + "/downloads";
    }
    auto app = App::create(s.platform);
    run_app(app, [&] {
        Gtk::Window* window = wait_for_page({.uri = s.server.url("/")});
        ASSERT_NE(window, nullptr);
        pointer_at(view_widget(*window), 200, 150, "click 1");
        const auto* notice = s.next_notice(0);
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->title, "Download failed");
        EXPECT_NE(notice->body.find(GetParam().why), std::string::npos) << notice->body;
        EXPECT_FALSE(notice->has_action("open"));
        // The files go once the notice is out.
        EXPECT_TRUE(wait_until([&] { return names_in(s.downloads).empty(); }))
            << *names_in(s.downloads).begin();
    });
    EXPECT_EQ(s.notices.notices().size(), 1u);
    if (GetParam().folder_unwritable) {
        EXPECT_EQ(read_file(s.dir.file("not-a-folder")), "");
    }
}

Reply missing() {
    Reply reply;
    reply.status = 404;
    reply.body = "<title>no such file</title>";
    return reply;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DownloadFailure,
    testing::Values(FailureCase{"ServerStopsHalfWay", cut_short(Reply::Delivery::CloseHalfWay),
                                false, "The connection to the server broke off"},
                    FailureCase{"ServerHasNoSuchFile", missing(), false,
                                "The server answered 404 Not Found."},
                    FailureCase{"FolderCannotBeMade", attachment("big.bin", "data"), true,
                                "cannot be written"}),
    [](const auto& info) { return std::string(info.param.name); });

// The rows of the download bar, by their text.
std::vector<std::string> progress_rows(Gtk::Window& window) {
    std::vector<std::string> rows;
    auto* bar = find_widget<Gtk::Box>(window, "download-bar");
    if (bar == nullptr || !bar->get_visible()) return rows;
    find_first(GTK_WIDGET(bar->gobj()), [&](GtkWidget* widget) {
        if (std::string(gtk_widget_get_name(widget)) == "download-label" &&
            gtk_widget_get_visible(widget))
            rows.emplace_back(gtk_label_get_text(GTK_LABEL(widget)));
        return false;
    });
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST(Downloads, RunningOnesShowTheirProgressAndQuittingLeavesNothing) {
    Session s;
    for (const char* name : {"big.bin", "other.iso"}) {
        Reply reply = attachment(name, file_body(400'000));
        reply.delivery = Reply::Delivery::HoldHalfWay;
        s.server.serve(std::string("/") + name, reply);
    }
    s.server.serve_page("/", "<title>start</title>");
    store_address(s.dir, s.server.url("/"));
    auto app = App::create(s.platform);
    run_app(app, [&] {
        MainWindow* window = wait_for_page({.uri = s.server.url("/")});
        ASSERT_NE(window, nullptr);
        window->view().load_uri(s.server.url("/big.bin"));
        ASSERT_TRUE(wait_until([&] { return progress_rows(*window).size() == 1; }));
        window->view().load_uri(s.server.url("/other.iso"));
        const std::vector<std::string> halfway = {"big.bin — 50 %", "other.iso — 50 %"};
        ASSERT_TRUE(wait_until([&] { return progress_rows(*window) == halfway; }))
            << testing::PrintToString(progress_rows(*window));
        // The bar sits below the page, not over it.
        auto* bar = find_widget<Gtk::Box>(*window, "download-bar");
        int x = 0, y = 0;
        ASSERT_TRUE(bar->translate_coordinates(view_widget(*window), 0, 0, x, y));
        EXPECT_GE(y, view_widget(*window).get_allocated_height());
        // Written under hidden names until complete.
        EXPECT_EQ(names_in(s.downloads).count("big.bin"), 0u);
        EXPECT_EQ(names_in(s.downloads).count("other.iso"), 0u);
        EXPECT_FALSE(names_in(s.downloads).empty());
        for (const auto& name : names_in(s.downloads))
            EXPECT_EQ(name.front(), '.') << name;

        // One is cancelled from its row: a notice says so.
        auto* cancel = find_widget<Gtk::Button>(*bar, "download-cancel");
        ASSERT_NE(cancel, nullptr);
        cancel->clicked();
        const auto* notice = s.next_notice(0);
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->title, "Download failed");
        EXPECT_NE(notice->body.find("It was cancelled."), std::string::npos) << notice->body;
        EXPECT_TRUE(wait_until([&] { return progress_rows(*window).size() == 1; }));
        // The other one still runs as the program quits.
    });
    app.reset();
    EXPECT_EQ(names_in(s.downloads), std::set<std::string>{}) << "no partial file left";
    EXPECT_EQ(s.notices.notices().size(), 1u) << "quitting shows no notice";
}

struct AutomaticCase {
    const char* name;
    const char* answer;       // the bar's button
    std::size_t files_saved;  // of the 28
    const char* kept;
    friend void PrintTo(const AutomaticCase& c, std::ostream* os) { *os << c.name; }
};

class AutomaticDownloads : public testing::TestWithParam<AutomaticCase> {};

// A page that, with no click, starts 28 downloads through hidden frames, two
// of them desktop entries.
TEST_P(AutomaticDownloads, WaitBehindTheUsersAnswerAfterThePagesFirst) {
    const auto& c = GetParam();
    constexpr int kFiles = 28;
    Session s;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name =
            i % 14 == 13 ? "run-" + std::to_string(i) + ".desktop" : "file-" + std::to_string(i);
        s.server.serve("/files/" + std::to_string(i),
                       attachment(name, "data " + std::to_string(i)));
    }
    s.server.serve("/mine", attachment("mine.txt", "the user's own"));
    s.server.serve_page("/", filling_page(R"(<a id=it href="/mine">mine</a>)") + R"(<script>
        setTimeout(() => {
            for (let i = 0; i < 28; ++i) {
                const frame = document.createElement('iframe');
                frame.style.display = 'none';
                frame.src = '/files/' + i;
                document.body.append(frame);
            }
        }, 100);</script>)");
    store_address(s.dir, s.server.url("/"));
    const std::string site = s.server.url("").substr(std::string("http://").size());

    std::size_t saved_while_asking = 0;
    std::string refusal;
    run_app(App::create(s.platform), [&] {
        MainWindow* window = wait_for_page({.uri = s.server.url("/")});
        ASSERT_NE(window, nullptr);
        auto* bar = find_widget<PermissionBar>(*window, "permission-bar");
        ASSERT_TRUE(wait_until([&] {
            return bar->get_mapped() &&
                   bar->question() == site + " wants to download several files";
        }));
        // The page's first went on; the others wait, unwritten.
        ASSERT_NE(s.next_notice(0), nullptr);
        spin(300ms);
        saved_while_asking = names_in(s.downloads).size();
        auto* refuse = find_widget<Gtk::Button>(*bar, "permission-deny");
        refusal = refuse->get_label();
        ASSERT_TRUE(wait_until([&] { return bar->takes_answers(); }));
        auto* button = c.answer == std::string("Allow")
                           ? find_widget<Gtk::Button>(*bar, "permission-allow")
                           : refuse;
        click(*button, 5, 5);
        ASSERT_TRUE(wait_until([&] { return !bar->get_visible(); }));
        ASSERT_TRUE(wait_until([&] { return s.notices.notices().size() == c.files_saved; }));
        spin(500ms);

        // What the user clicks goes on, whatever the answer.
        pointer_at(view_widget(*window), 200, 150, "click 1");
        ASSERT_NE(s.next_notice(c.files_saved), nullptr);
        EXPECT_EQ(s.notices.notices()[c.files_saved].body, "mine.txt");
    });
    EXPECT_EQ(saved_while_asking, 1u);
    EXPECT_EQ(refusal, "Block");
    EXPECT_EQ(names_in(s.downloads).size(), c.files_saved + 1) << "nothing else was written";
    EXPECT_EQ(s.notices.notices().size(), c.files_saved + 1) << "a blocked download says nothing";
    const auto kept = read_file(s.dir.path() + "/data/vantor/portal/permissions.ini");
    EXPECT_NE(kept.find("[" + s.server.url("") + "]\ndownloads=" + c.kept + "\n"),
              std::string::npos)
        << kept;
}

INSTANTIATE_TEST_SUITE_P(Answers, AutomaticDownloads,
                         testing::Values(AutomaticCase{"Block", "Block", 1, "deny"},
                                         AutomaticCase{"Allow", "Allow", 28, "allow"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Downloads, AWindowOpenedOnlyToDownloadClosesOnceItHasBegun) {
    Session s;
    s.server.serve("/export", attachment("notebook.ipynb", file_body(50'000)));
    s.server.serve_page("/", filling_page(R"html(<button id=it onclick="window.open('/export')">
        Download as</button>)html"));
    store_address(s.dir, s.server.url("/"));
    bool popup_came = false, popup_went = false;
    auto app = App::create(s.platform);
    run_app(app, [&] {
        MainWindow* window = wait_for_page({.uri = s.server.url("/")});
        ASSERT_NE(window, nullptr);
        // It may come and go between two looks at the screen.
        app->signal_window_added().connect(
            [&](Gtk::Window* added) { popup_came |= added->get_name() == "popup-window"; });
        pointer_at(view_widget(*window), 200, 150, "click 1");
        const auto* notice = s.next_notice(0);
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->title, "Download complete");
        popup_went = wait_until([&] { return windows_named("popup-window").empty(); });
        EXPECT_TRUE(window->get_visible());
    });
    EXPECT_TRUE(popup_came);
    EXPECT_TRUE(popup_went) << "no empty window stays over the page";
    EXPECT_EQ(read_file(s.downloads + "/notebook.ipynb"), file_body(50'000));
}

// Windows a page opens by itself to download count as its own downloads:
// they cannot get round the question.
TEST(Downloads, WindowsAPageOpensByItselfToDownloadAreAskedAboutInItsWindow) {
    Session s;
    for (const char* name : {"one", "two", "three"})
        s.server.serve(std::string("/") + name, attachment(std::string(name) + ".bin", name));
    s.server.serve_page("/", R"(<title>start</title><script>
        setTimeout(() => ['/one', '/two', '/three'].forEach((file) => window.open(file)), 100);
        </script>)");
    store_address(s.dir, s.server.url("/"));
    const std::string site = s.server.url("").substr(std::string("http://").size());
    bool asked = false, popups_went = false;
    run_app(App::create(s.platform), [&] {
        MainWindow* window = wait_for_page({.uri = s.server.url("/")});
        ASSERT_NE(window, nullptr);
        auto* bar = find_widget<PermissionBar>(*window, "permission-bar");
        asked = wait_until([&] {
            return bar->get_mapped() &&
                   bar->question() == site + " wants to download several files";
        });
        ASSERT_TRUE(asked);
        popups_went = wait_until([&] { return windows_named("popup-window").empty(); });
        ASSERT_TRUE(wait_until([&] { return bar->takes_answers(); }));
        click(*find_widget<Gtk::Button>(*bar, "permission-allow"), 5, 5);
        ASSERT_TRUE(wait_until([&] { return s.notices.notices().size() == 3; }));
    });
    EXPECT_TRUE(popups_went);
    EXPECT_EQ(names_in(s.downloads), (std::set<std::string>{"one.bin", "two.bin", "three.bin"}));
}

// A hidden frame's address set by a script to a response that never ends.
TEST(Downloads, OneThatNeverEndsShowsWhatItHasWrittenAndCancels) {
    Session s;
    Reply endless = attachment("stream.bin", file_body(64 * 1024));
    endless.delivery = Reply::Delivery::Endless;
    s.server.serve("/stream", endless);
    s.server.serve_page("/", R"(<title>start</title><script>
        setTimeout(() => {
            const frame = document.createElement('iframe');
            frame.style.display = 'none';
            frame.src = '/stream';
            document.body.append(frame);
        }, 100);</script>)");
    store_address(s.dir, s.server.url("/"));
    std::vector<std::string> rows_early, rows_later;
    run_app(App::create(s.platform), [&] {
        MainWindow* window = wait_for_page({.uri = s.server.url("/")});
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(wait_until([&] { return progress_rows(*window).size() == 1; }));
        rows_early = progress_rows(*window);
        ASSERT_TRUE(wait_until([&] { return progress_rows(*window) != rows_early; }));
        rows_later = progress_rows(*window);
        auto* cancel = find_widget<Gtk::Button>(*window, "download-cancel");
        ASSERT_NE(cancel, nullptr);
        cancel->clicked();
        const auto* notice = s.next_notice(0);
        ASSERT_NE(notice, nullptr);
        EXPECT_NE(notice->body.find("It was cancelled."), std::string::npos) << notice->body;
        EXPECT_TRUE(wait_until([&] { return progress_rows(*window).empty(); }));
        EXPECT_TRUE(wait_until([&] { return names_in(s.downloads).empty(); }))
            << *names_in(s.downloads).begin();
    });
    ASSERT_EQ(rows_later.size(), 1u);
    // The bytes so far, growing: "stream.bin — 1.2 MB".
    EXPECT_EQ(rows_later[0].rfind("stream.bin — ", 0), 0u) << rows_later[0];
    EXPECT_EQ(rows_later[0].find('%'), std::string::npos) << rows_later[0];
}

// Moves this process into a mount namespace of its own, so what it mounts
// nobody else sees and goes with it. Must come before any thread starts, so
// all of them see the same mounts. Empty when done, else why not.
std::string private_mounts() {
    if (geteuid() != 0) return "mounting needs root";
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("no mount namespace of its own: ") + g_strerror(errno);
    return {};
}

// A small file system at folder, unmounted when this goes.
class SmallDisk {
  public:
    SmallDisk(const std::string& folder, const std::string& size) : folder_(folder) {
        g_mkdir_with_parents(folder.c_str(), 0700);
        mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

  private:
    std::string folder_;
    bool mounted_ = false;
};

// The download folder on a disk of 2 MB: a file said to be larger shows it
// while it comes, and one that fills the disk stops, says so, and leaves
// nothing.
TEST(Downloads, AFullDiskStopsTheDownloadAndSaysSo) {
    if (ran_in_own_process()) return;  // mounts a disk of its own
    if (const auto why_not = private_mounts(); !why_not.empty()) GTEST_SKIP() << why_not;
    Session s;
    SmallDisk disk(s.downloads, "2m");
    ASSERT_TRUE(disk.mounted());
    Reply larger = attachment("larger.iso", file_body(3'000'000));
    larger.delivery = Reply::Delivery::HoldHalfWay;
    s.server.serve("/larger", larger);
    Reply endless = attachment("endless.bin", file_body(64 * 1024));
    endless.delivery = Reply::Delivery::Endless;
    s.server.serve("/endless", endless);
    s.server.serve_page("/", "<title>start</title>");
    store_address(s.dir, s.server.url("/"));
    std::vector<std::string> rows;
    run_app(App::create(s.platform), [&] {
        MainWindow* window = wait_for_page({.uri = s.server.url("/")});
        ASSERT_NE(window, nullptr);
        window->view().load_uri(s.server.url("/larger"));
        ASSERT_TRUE(wait_until([&] {
            rows = progress_rows(*window);
            return rows.size() == 1 && rows[0].find("1.5\u00a0MB") != std::string::npos;
        })) << testing::PrintToString(progress_rows(*window));
        find_widget<Gtk::Button>(*window, "download-cancel")->clicked();
        ASSERT_NE(s.next_notice(0), nullptr);

        window->view().load_uri(s.server.url("/endless"));
        const auto* notice = s.next_notice(1);
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->title, "Download failed");
        EXPECT_NE(notice->body.find("The disk of the download folder " + s.downloads + " is full."),
                  std::string::npos)
            << notice->body;
        EXPECT_TRUE(wait_until([&] { return names_in(s.downloads).empty(); }))
            << *names_in(s.downloads).begin();
    });
    ASSERT_EQ(rows.size(), 1u);
    // GLib writes sizes with a non-breaking space.
    EXPECT_EQ(rows[0], "larger.iso — 1.5\u00a0MB of 3.0\u00a0MB, more than the disk has free");
}

}  // namespace
}  // namespace vantor::test
