#include "web/sandbox_check.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "files.h"
#include "glib_ptr.h"

namespace vantor {

namespace {

constexpr std::string_view kYes = "answer yes\n";
// A record is a few hundred bytes; anything much larger is something else.
constexpr std::size_t kLargestRecord = 16 * 1024;
constexpr std::string_view kNo = "answer no\n";

// A small system file's text without its trailing blanks, or "-" when it
// cannot be read (a switch this kernel does not have).
std::string system_value(const char* path) {
    gchar* text = nullptr;
    if (!g_file_get_contents(path, &text, nullptr, nullptr)) return "-";
    const GText owned(text);
    return g_strchomp(text);
}

std::string link_target(const char* path) {
    const GText target(g_file_read_link(path, nullptr));
    return target ? target.get() : "-";
}

// The lines of /proc/self/status that say whether a system-call filter is in
// place (a container's may refuse the namespaces bwrap asks for).
std::string seccomp_lines() {
    gchar* text = nullptr;
    if (!g_file_get_contents("/proc/self/status", &text, nullptr, nullptr)) return "-\n";
    const GText owned(text);
    std::string found;
    std::string_view rest(text);
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const auto line = rest.substr(0, end);
        if (line.substr(0, 7) == "Seccomp") {
            found += line;
            found += '\n';
        }
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return found;
}

// The record's text, or empty when there is none or something else has its
// name: only a regular file is read (a FIFO would hold up the start), and
// only up to a size no record reaches.
std::string read_record(const std::string& path) {
    return read_regular_file(path, kLargestRecord).text;
}

// The state of the check, one per process, used from the main thread only.
struct Check {
    bool started = false;
    bool known = false;
    bool answer = false;
    GPid trial = 0;           // the trial run under way, or 0
    std::string record_path;  // where the answer is remembered, or empty
    std::string conditions;   // what the answer depends on
};

Check& check() {
    static Check state;
    return state;
}

// Starts bwrap with the namespaces WebKit asks for, running /bin/true.
GPid start_trial(const char* bwrap) {
    const gchar* argv[] = {bwrap,           "--ro-bind",         "/",         "/",
                           "--unshare-all", "--die-with-parent", "/bin/true", nullptr};
    GPid pid = 0;
    const bool spawned =
        g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                      GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                  G_SPAWN_STDERR_TO_DEV_NULL),
                      nullptr, nullptr, &pid, nullptr);
    return spawned ? pid : 0;
}

bool trial_succeeded(GPid pid) {
    int status = 0;
    pid_t done = -1;
    do {
        done = waitpid(pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    return done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A new file is written without waiting for the disk (a stale record was
// removed when it was found), so the record costs the start next to nothing.
void record_answer(const std::string& path, const std::string& text) {
    replace_private_file(path, text);
}

}  // namespace

std::string sandbox_conditions(const std::string& bwrap_path) {
    // Built by appending, one piece at a time: GCC 12 at -O3 takes the
    // temporaries of chained string additions for overlapping copies.
    std::string text = "bwrap ";
    text += bwrap_path;
    GStatBuf info{};
    if (g_stat(bwrap_path.c_str(), &info) == 0) {
        const auto add = [&text](const char* separator, const std::string& value) {
            text += separator;
            text += value;
        };
        add(" ", std::to_string(info.st_dev));
        add(":", std::to_string(info.st_ino));
        add(" ", std::to_string(info.st_size));
        add(" ", std::to_string(info.st_mtim.tv_sec));
        add(".", std::to_string(info.st_mtim.tv_nsec));
        add(" ", std::to_string(info.st_mode));
    }
    text += "\nboot ";
    text += system_value("/proc/sys/kernel/random/boot_id");
    text += "\nuser ";
    text += std::to_string(getuid());
    text += "\nnamespaces ";
    text += link_target("/proc/self/ns/user");
    text += " ";
    text += link_target("/proc/self/ns/mnt");
    for (const char* path :
         {"/proc/sys/kernel/unprivileged_userns_clone", "/proc/sys/user/max_user_namespaces",
          "/proc/sys/kernel/apparmor_restrict_unprivileged_userns"}) {
        text += "\n";
        text += path;
        text += " ";
        text += system_value(path);
    }
    text += "\n";
    text += seccomp_lines();
    return text;
}

void start_sandbox_check(const std::string& record_dir) {
    auto& state = check();
    if (state.started) return;
    state.started = true;
    const GText bwrap(g_find_program_in_path("bwrap"));
    if (!bwrap) {
        state.known = true;  // nothing to make a sandbox with
        return;
    }
    state.conditions = sandbox_conditions(bwrap.get());
    if (!record_dir.empty()) {
        state.record_path = record_dir + G_DIR_SEPARATOR_S + kSandboxRecordName;
        const std::string record = read_record(state.record_path);
        // A record counts only when written under the very same conditions:
        // a remembered "yes" that no longer holds would cost the user the
        // page, since WebKit cannot start a web process in a sandbox that
        // cannot be made.
        if (record.size() > state.conditions.size() &&
            record.compare(0, state.conditions.size(), state.conditions) == 0) {
            const auto answer = std::string_view(record).substr(state.conditions.size());
            if (answer == kYes || answer == kNo) {
                state.known = true;
                state.answer = answer == kYes;
                return;
            }
        }
        // Only a regular file is taken for an old record and removed, so that
        // the new one is a new file; anything else under the name stays.
        GStatBuf info{};
        if (!record.empty() && g_lstat(state.record_path.c_str(), &info) == 0 &&
            S_ISREG(info.st_mode))
            g_unlink(state.record_path.c_str());
    }
    state.trial = start_trial(bwrap.get());
    if (state.trial == 0) state.known = true;  // bwrap could not even be started
}

bool sandbox_available() {
    auto& state = check();
    if (!state.started) start_sandbox_check("");
    if (state.known) return state.answer;
    state.known = true;
    state.answer = trial_succeeded(state.trial);
    g_spawn_close_pid(state.trial);
    state.trial = 0;
    if (!state.record_path.empty())
        record_answer(state.record_path, state.conditions + std::string(state.answer ? kYes : kNo));
    return state.answer;
}

}  // namespace vantor
