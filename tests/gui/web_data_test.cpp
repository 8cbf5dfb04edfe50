// Guards that what a launch name's pages keep (cookies, storage, cache) is
// its user's alone: the web data and cache folders are private however wide
// the umask, made so before the engine first writes there, and made so at
// start when an older start left them open.
#include <sys/stat.h>

#include "gui_fixture.h"
#include "page_script.h"

namespace vantor::test {
namespace {

mode_t mode_of(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(WebData, IsTheUsersAloneUnderAWideUmask) {
    TempDir dir;
    WebServer server;
    server.serve("/",
                 "<!doctype html><title>home</title>"
                 "<script>document.cookie = 'login=yes; max-age=3600';"
                 "localStorage.setItem('draft', 'mine');</script>");
    store_address(dir, server.url("/"));
    const std::string data = dir.path() + "/data/vantor/portal";
    const std::string cache = dir.path() + "/cache/vantor/portal";
    // An older start left the cache open to everyone.
    g_mkdir_with_parents(cache.c_str(), 0755);
    chmod(cache.c_str(), 0755);
    const mode_t umask_before = umask(022);
    run_app(App::create(test_platform(dir, "Portal")), [&] {
        auto* window = wait_for_window("main-window");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(wait_until([&] { return page_title(*window) == "home"; }));
        ASSERT_EQ(run_script(find_web_view(*window), "return document.cookie;"), "login=yes");
    });
    umask(umask_before);
    EXPECT_TRUE(file_exists(data + "/cookies.sqlite"));
    EXPECT_EQ(mode_of(data), 0700u);
    EXPECT_EQ(mode_of(dir.path() + "/data/vantor"), 0700u);
    EXPECT_EQ(mode_of(cache), 0700u);
}

}  // namespace
}  // namespace vantor::test
