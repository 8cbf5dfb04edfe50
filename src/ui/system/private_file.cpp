/*
 * Reads and replaces small private files. Reading opens without blocking, checks the open file
 * itself with fstat, then reads to the end within a byte limit. Writing creates the folder first,
 * then lets GLib write a temporary file and rename it over the old one.
 */
#include "system/private_file.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace vantor {

namespace {

// Frees the folder string that g_path_get_dirname allocates.
struct GFreeDeleter {
    void operator()(gchar* p) const { g_free(p); }
};

constexpr int kPrivateFile = 0600;
constexpr int kPrivateFolder = 0700;

// Closes the descriptor on every return path of read_regular_file.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

FileRead read_regular_file(const std::string& path, std::size_t largest, std::string& text) {
    // O_NONBLOCK lets the open of a FIFO return at once, so fstat can turn it down.
    const FileDescriptor file(
        g_open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
    // Only ENOENT counts as Missing; any other failure, such as EACCES, is Unreadable.
    if (file.get() < 0) return errno == ENOENT ? FileRead::Missing : FileRead::Unreadable;
    struct stat info {};
    // Checking the opened descriptor, not the name, leaves no gap in which the name could be
    // swapped for something else.
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::size_t>(info.st_size) > largest) {
        return FileRead::Unreadable;
    }
    // Read up to the end, not up to the size seen: the file may change meanwhile.
    text.clear();
    text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            // A signal interrupted the read; retrying loses no data.
            if (errno == EINTR) continue;
            return FileRead::Unreadable;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        // Checked after each chunk, so a file that grows past largest after fstat is still
        // refused.
        if (text.size() > largest) return FileRead::Unreadable;
    }
    return FileRead::Read;
}

bool replace_private_file(const std::string& path, const std::string& text) {
    std::unique_ptr<gchar, GFreeDeleter> folder(g_path_get_dirname(path.c_str()));
    // Succeeds when the folder exists already; the 0700 mode applies only to folders it creates.
    if (g_mkdir_with_parents(folder.get(), kPrivateFolder) != 0) return false;
    // CONSISTENT makes GLib write a temporary file and rename it, so readers see the old text or
    // the new, never a mix.
    return g_file_set_contents_full(path.c_str(), text.data(), static_cast<gssize>(text.size()),
                                    G_FILE_SET_CONTENTS_CONSISTENT, kPrivateFile, nullptr);
}

}  // namespace vantor
