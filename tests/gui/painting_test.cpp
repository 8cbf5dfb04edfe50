// Without a GPU the program's pages are painted without compositing, and
// WebKit is told so before its first web context exists: the program's own
// views and its web processes paint the same way.
#include <dirent.h>

#include <fstream>

#include "gui_fixture.h"

namespace vantor::test {
namespace {

// True when the machine has no render node at all: then no GPU can do
// OpenGL here, whatever EGL's devices are.
bool no_render_node() {
    DIR* dri = opendir("/dev/dri");
    if (dri == nullptr) return true;
    bool found = false;
    while (dirent* entry = readdir(dri))
        found = found || std::string(entry->d_name).rfind("renderD", 0) == 0;
    closedir(dri);
    return !found;
}

// The parent of a process, 0 when it is gone.
pid_t parent_of(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    return static_cast<pid_t>(std::atoi(line.c_str() + line.rfind(')') + 4));
}

// The environment of this process's web processes (not those of other
// programs on the machine), one entry per process.
std::vector<std::string> web_process_environments() {
    std::vector<std::string> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return found;
    while (dirent* entry = readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream comm("/proc/" + pid + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("WebKitWebProces", 0) != 0) continue;
        bool ours = false;
        for (pid_t up = parent_of(std::atoi(pid.c_str())); up > 1 && !ours; up = parent_of(up))
            ours = up == getpid();
        if (!ours) continue;
        std::ifstream environ("/proc/" + pid + "/environ", std::ios::binary);
        found.emplace_back(std::istreambuf_iterator<char>(environ),
                           std::istreambuf_iterator<char>());
    }
    closedir(proc);
    return found;
}

TEST(Painting, WithoutAGpuPagesArePaintedDirectlyInTheViewAndTheWebProcess) {
    // What the process tells WebKit stays for the process.
    if (ran_in_own_process()) return;
    if (!no_render_node()) GTEST_SKIP() << "a GPU may be here";
    TempDir dir;
    WebServer server;
    server.serve("/", "<title>shown</title>");
    g_mkdir_with_parents((dir.path() + "/config").c_str(), 0700);
    write_file(dir.path() + "/config/vntr_portal.ini", server.url("/") + "\tPortal;\n");
    auto app = App::create(test_platform(dir, "Portal"));
    bool shown = false;
    WebKitHardwareAccelerationPolicy policy = WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
    std::vector<std::string> environments;
    run_app(app, [&] {
        auto* window = find_window("main-window");
        ASSERT_NE(window, nullptr);
        shown = wait_until([&] { return page_title(*window) == "shown"; });
        policy = webkit_settings_get_hardware_acceleration_policy(
            webkit_web_view_get_settings(find_web_view(*window)));
        environments = web_process_environments();
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(policy, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    ASSERT_FALSE(environments.empty());
    for (const auto& environment : environments) {
        EXPECT_NE(environment.find(std::string("WEBKIT_DISABLE_COMPOSITING_MODE=1") + '\0'),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace vantor::test
