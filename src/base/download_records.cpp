#include "download_records.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "file_name.h"
#include "files.h"
#include "glib_ptr.h"
#include "text.h"

namespace vantor {

namespace {

// The names of the record files: the prefix, then the process and a random part.
constexpr std::string_view kRecordPrefix = "running-";
// A record lists a few paths; a larger file under its name is nobody's record.
constexpr std::size_t kLargestRecord = 1 << 20;

// Takes away a file the record names, when it is one of the program's own
// partial files: a regular file (never a link) of such a name.
bool remove_partial(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return g_unlink(path.c_str()) == 0;
}

}  // namespace

DownloadRecords::DownloadRecords(std::string folder, std::string working_suffix)
    : folder_(std::move(folder)), working_suffix_(std::move(working_suffix)) {}

DownloadRecords::~DownloadRecords() {
    if (record_ < 0) return;
    g_unlink(record_path_.c_str());
    ::close(record_);
}

bool DownloadRecords::open_own_record() {
    if (record_ >= 0) return true;
    if (!make_private_folder(folder_)) return false;
    const std::string name = std::string(kRecordPrefix) + std::to_string(getpid()) + "-" +
                             std::to_string(g_random_int());
    record_path_ = path_in(folder_, name);
    const int fd =
        g_open(record_path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        g_unlink(record_path_.c_str());
        return false;
    }
    record_ = fd;
    return true;
}

void DownloadRecords::write_record() {
    std::string text;
    for (const auto& path : partial_paths_)
        text += path + "\n";
    // In place, under the lock: a copy killed half-way leaves a shorter
    // record, whose last line names no partial file.
    if (ftruncate(record_, 0) != 0) return;
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t done =
            pwrite(record_, text.data() + written, text.size() - written, off_t(written));
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return;
        written += std::size_t(done);
    }
}

void DownloadRecords::add(const std::string& partial_path) {
    if (!open_own_record()) return;  // unrecorded: only a later clean-up misses it
    partial_paths_.push_back(partial_path);
    write_record();
}

void DownloadRecords::remove(const std::string& partial_path) {
    const auto found = std::find(partial_paths_.begin(), partial_paths_.end(), partial_path);
    if (found == partial_paths_.end()) return;
    partial_paths_.erase(found);
    write_record();
}

std::vector<std::string> DownloadRecords::clean_up(const std::string& folder,
                                                   const std::string& working_suffix) {
    std::vector<std::string> removed;
    GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
    if (dir == nullptr) return removed;
    std::vector<std::string> records;
    while (const char* name = g_dir_read_name(dir)) {
        if (std::string_view(name).starts_with(kRecordPrefix)) records.emplace_back(name);
    }
    g_dir_close(dir);
    for (const auto& name : records) {
        const auto path = path_in(folder, name);
        const int fd = g_open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
        if (fd < 0) continue;
        // Held by a copy that runs: its files are being written.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        struct stat info {};
        std::string text;
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            std::size_t(info.st_size) <= kLargestRecord) {
            text.resize(std::size_t(info.st_size));
            const ssize_t got = pread(fd, text.data(), text.size(), 0);
            text.resize(got > 0 ? std::size_t(got) : 0);
        }
        for (const auto line : split(text, '\n')) {
            const std::string partial(line);
            if (!g_path_is_absolute(partial.c_str())) continue;
            const GText base(g_path_get_basename(partial.c_str()));
            if (!is_partial_file_name(base.get())) continue;
            if (remove_partial(partial)) removed.push_back(partial);
            if (remove_partial(partial + working_suffix))
                removed.push_back(partial + working_suffix);
        }
        g_unlink(path.c_str());
        ::close(fd);
    }
    return removed;
}

}  // namespace vantor
