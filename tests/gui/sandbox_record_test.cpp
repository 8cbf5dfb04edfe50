// The answer to whether pages can run in a sandbox is remembered beside the
// launch names' web caches, with everything it depends on: a later start on
// the same system takes it without a trial run of bubblewrap, and a record
// that no longer holds, or is no record at all, is tried again and never
// costs the user the page.
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <fstream>

#include "gui_fixture.h"
#include "web/sandbox_check.h"

namespace vantor::test {
namespace {

// Whether the page's web process runs inside bubblewrap's sandbox: WebKit
// starts it (and its bus proxy) through bwrap only then.
bool page_in_sandbox() {
    return !processes_below("WebKitWebProces").empty() && !processes_below("bwrap").empty();
}

// Whether bubblewrap can really make the sandbox here, asked the way the
// program asks, outside of it.
bool system_can_make_sandbox() {
    gchar* bwrap = g_find_program_in_path("bwrap");
    if (bwrap == nullptr) return false;
    const gchar* argv[] = {bwrap, "--ro-bind", "/", "/", "--unshare-all", "/bin/true", nullptr};
    gint status = -1;
    const bool ran =
        g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                     GSpawnFlags(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                     nullptr, nullptr, nullptr, &status, nullptr);
    g_free(bwrap);
    return ran && g_spawn_check_wait_status(status, nullptr);
}

std::string bwrap_path() {
    gchar* found = g_find_program_in_path("bwrap");
    const std::string path = found != nullptr ? found : "";
    g_free(found);
    return path;
}

class SandboxRecordTest : public testing::Test {
  protected:
    SandboxRecordTest() {
        server_.serve("/", "<title>shown</title>");
        g_mkdir_with_parents((dir_.path() + "/config").c_str(), 0700);
        write_file(dir_.path() + "/config/vntr_portal.ini", server_.url("/") + "\tPortal;\n");
        g_mkdir_with_parents(record_dir().c_str(), 0700);
    }

    std::string record_dir() const { return dir_.path() + "/cache/vantor"; }
    std::string record() const { return record_dir() + "/" + kSandboxRecordName; }

    // Starts the program, waits for its page, and tells whether the page ran
    // in the sandbox.
    bool start_and_show() {
        auto app = App::create(test_platform(dir_, "Portal"));
        bool shown = false, sandboxed = false;
        run_app(app, [&] {
            auto* window = find_window("main-window");
            ASSERT_NE(window, nullptr);
            shown = wait_until([&] { return page_title(*window) == "shown"; });
            sandboxed = page_in_sandbox();
        });
        EXPECT_TRUE(shown) << "the page shows";
        return sandboxed;
    }

    TempDir dir_;
    WebServer server_;
};

TEST_F(SandboxRecordTest, ATrialsAnswerIsRecordedWithWhatItDependsOn) {
    // The answer is taken once per process.
    if (ran_in_own_process()) return;
    if (!system_can_make_sandbox()) GTEST_SKIP() << "this system cannot make a sandbox";
    EXPECT_TRUE(start_and_show());
    EXPECT_EQ(read_file(record()), sandbox_conditions(bwrap_path()) + "answer yes\n");
    struct stat info {};
    ASSERT_EQ(stat(record().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SandboxRecordTest, ARecordThatStillHoldsIsTakenWithoutATrial) {
    if (ran_in_own_process()) return;
    if (!system_can_make_sandbox()) GTEST_SKIP() << "this system cannot make a sandbox";
    // A trial would say yes: a page outside the sandbox shows the record was
    // believed as it stands.
    const std::string said_no = sandbox_conditions(bwrap_path()) + "answer no\n";
    write_file(record(), said_no);
    EXPECT_FALSE(start_and_show());
    EXPECT_EQ(read_file(record()), said_no);
}

// What lies under the record's name when the program starts, on a system
// whose bubblewrap cannot make a sandbox (a stand-in that always fails).
struct StaleCase {
    const char* name;
    // Writes the record, given the conditions of this start.
    std::function<void(const std::string& path, const std::string& conditions)> make;
    bool replaced;  // anything but a folder is replaced by the new answer
    friend void PrintTo(const StaleCase& c, std::ostream* out) { *out << c.name; }
};

class StaleSandboxRecord : public SandboxRecordTest,
                           public testing::WithParamInterface<StaleCase> {};

TEST_P(StaleSandboxRecord, IsTriedAgainAndThePageShows) {
    if (ran_in_own_process()) return;
    const auto fake = dir_.path() + "/fakebin";
    g_mkdir_with_parents(fake.c_str(), 0700);
    write_file(fake + "/bwrap", "#!/bin/sh\nexit 1\n");
    ASSERT_EQ(chmod((fake + "/bwrap").c_str(), 0700), 0);
    g_setenv("PATH", (fake + ":" + g_getenv("PATH")).c_str(), true);
    const auto conditions = sandbox_conditions(fake + "/bwrap");
    GetParam().make(record(), conditions);

    EXPECT_FALSE(start_and_show()) << "a remembered yes that no longer holds is not believed";
    struct stat info {};
    ASSERT_EQ(lstat(record().c_str(), &info), 0);
    if (GetParam().replaced) {
        EXPECT_EQ(read_file(record()), conditions + "answer no\n");
    } else {
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << "a folder is left as it is";
    }
}

void replace_first_line(std::string& text, const std::string& line) {
    text.replace(0, text.find('\n'), line);
}

INSTANTIATE_TEST_SUITE_P(
    Sandbox, StaleSandboxRecord,
    testing::Values(StaleCase{"AYesForAnotherBwrap",
                              [](const std::string& path, const std::string&) {
                                  write_file(path,
                                             sandbox_conditions("/usr/bin/bwrap") + "answer yes\n");
                              },
                              true},
                    StaleCase{"AYesFromAnotherBoot",
                              [](const std::string& path, const std::string& conditions) {
                                  auto text = conditions + "answer yes\n";
                                  const auto boot = text.find("\nboot ");
                                  text.replace(boot + 6, 8, "00000000");
                                  write_file(path, text);
                              },
                              true},
                    StaleCase{"ABrokenAnswer",
                              [](const std::string& path, const std::string& conditions) {
                                  write_file(path, conditions + "answer yes, maybe\n");
                              },
                              true},
                    StaleCase{"ConditionsCutShort",
                              [](const std::string& path, const std::string& conditions) {
                                  auto text = conditions;
                                  replace_first_line(text, "bwrap");
                                  write_file(path, text + "answer yes\n");
                              },
                              true},
                    StaleCase{"AFifo",
                              [](const std::string& path, const std::string&) {
                                  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
                              },
                              true},
                    StaleCase{"AFolder",
                              [](const std::string& path, const std::string&) {
                                  ASSERT_EQ(g_mkdir(path.c_str(), 0700), 0);
                              },
                              false}),
    [](const testing::TestParamInfo<StaleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantor::test
