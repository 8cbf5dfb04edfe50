// The last write of the preferences at quit: a quit that changes nothing
// leaves the file as it is (replacing a file safely waits for the disk), while
// a file that something else removed, changed or rewrote since the program
// read it is written as always.
#include <glib/gstdio.h>
#include <sys/stat.h>

#include "gui_fixture.h"

namespace vantor::test {
namespace {

struct QuitCase {
    const char* name;
    // What happens to the file while the program runs.
    std::function<void(const std::string& path)> meanwhile;
    bool rewritten;
    // The file's mode as the program starts.
    mode_t mode_at_start = 0600;
};

struct Stamp {
    ino_t inode = 0;
    timespec modified{};
    mode_t mode = 0;
};

Stamp stamp_of(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return {};
    return {info.st_ino, info.st_mtim, info.st_mode & 07777};
}

TEST(PreferencesAtQuit, WrittenOnlyWhenTheFileIsNotAsTheProgramLeftIt) {
    const QuitCase cases[] = {
        {"untouched", [](const std::string&) {}, false},
        {"removed", [](const std::string& path) { ASSERT_EQ(g_remove(path.c_str()), 0); }, true},
        {"opened to others",
         [](const std::string& path) { ASSERT_EQ(chmod(path.c_str(), 0644), 0); }, true},
        {"changed by another hand",
         [](const std::string& path) { write_file(path, "# Vantor prefs\n"); }, true},
        {"open to others from the start", [](const std::string&) {}, true, 0644},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WebServer server;
        server.serve("/", "<title>shown</title>");
        const auto path = dir.path() + "/config/vntr_portal.ini";
        g_mkdir_with_parents((dir.path() + "/config").c_str(), 0700);
        write_file(path, server.url("/") + "\tPortal;\n");

        // A first run leaves the file as the program writes it.
        run_app(App::create(test_platform(dir, "Portal")), [] {});
        const auto written = read_file(path);
        ASSERT_EQ(chmod(path.c_str(), c.mode_at_start), 0);
        const auto before = stamp_of(path);

        run_app(App::create(test_platform(dir, "Portal")), [&] {
            auto* window = find_window("main-window");
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(wait_until([&] { return page_title(*window) == "shown"; }));
            c.meanwhile(path);
        });
        const auto after = stamp_of(path);
        EXPECT_EQ(read_file(path), written);
        EXPECT_EQ(after.mode, 0600u);
        const bool same = after.inode == before.inode &&
                          after.modified.tv_sec == before.modified.tv_sec &&
                          after.modified.tv_nsec == before.modified.tv_nsec;
        EXPECT_EQ(!same, c.rewritten);
    }
}

}  // namespace
}  // namespace vantor::test
