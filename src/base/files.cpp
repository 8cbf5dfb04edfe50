#include "files.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "glib_ptr.h"

namespace vantor {

namespace {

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

FileText unreadable(std::string why) {
    return {FileText::Outcome::Unreadable, {}, std::move(why)};
}

// GLib's file errors name the temporary file they failed on and end with the
// system's reason; the reason alone is what the user needs next to the path.
std::string reason_of(const GError* error) {
    const std::string message = error->message;
    const auto colon = message.rfind(": ");
    return colon == std::string::npos ? message : message.substr(colon + 2);
}

}  // namespace

std::string path_in(const std::string& folder, std::string_view name) {
    const std::string file(name);
    return GText(g_build_filename(folder.c_str(), file.c_str(), nullptr)).get();
}

bool path_exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

FileText read_regular_file(const std::string& path, std::size_t largest) {
    // O_NONBLOCK lets the open of a FIFO return at once, so fstat can turn it down.
    const FileDescriptor file(
        g_open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0));
    if (file.get() < 0) {
        if (errno == ENOENT) return {};
        return unreadable(g_strerror(errno));
    }
    struct stat info {};
    if (fstat(file.get(), &info) != 0) return unreadable(g_strerror(errno));
    if (!S_ISREG(info.st_mode)) return unreadable("not a regular file");
    if (static_cast<std::size_t>(info.st_size) > largest) return unreadable("far too large");
    // Read up to the end, not up to the size seen: the file may change meanwhile.
    FileText read{FileText::Outcome::Read, {}, {}};
    read.text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return unreadable(g_strerror(errno));
        }
        read.text.append(buffer, static_cast<std::size_t>(got));
        if (read.text.size() > largest) return unreadable("far too large");
    }
    return read;
}

bool make_private_folder(const std::string& path) {
    return g_mkdir_with_parents(path.c_str(), kPrivateFolderMode) == 0;
}

bool keep_folder_private(const std::string& path) {
    if (!make_private_folder(path)) return false;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    if ((info.st_mode & 077) == 0) return true;
    // Another user's folder is left as it is: its owner chose.
    return info.st_uid == geteuid() && g_chmod(path.c_str(), kPrivateFolderMode) == 0;
}

bool write_file_atomically(const std::string& path, std::string_view bytes, int mode,
                           std::string* error) {
    GError* problem = nullptr;
    if (g_file_set_contents_full(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
                                 G_FILE_SET_CONTENTS_CONSISTENT, mode, &problem))
        return true;
    const GErrorPtr owned(problem);
    if (error != nullptr) *error = reason_of(problem);
    return false;
}

bool replace_private_file(const std::string& path, std::string_view text) {
    const GText folder(g_path_get_dirname(path.c_str()));
    return make_private_folder(folder.get()) && write_file_atomically(path, text, kPrivateFileMode);
}

}  // namespace vantor
