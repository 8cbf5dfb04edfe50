#include "web/page_zoom.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <glibmm/miscutils.h>
#include <sys/stat.h>
#include <unistd.h>

#include "zoom_steps.h"

namespace vantor {

namespace {

// The zoom file's text, or empty. Only a small regular file is read: a
// folder, a pipe or a device in its place must not hold up the window.
std::string read_small_file(const std::string& path) {
    constexpr std::size_t kLimit = 64;
    const int fd = g_open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) return {};
    std::string text;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::size_t>(info.st_size) <= kLimit) {
        char buffer[kLimit];
        const ssize_t length = read(fd, buffer, sizeof buffer);
        if (length > 0) text.assign(buffer, static_cast<std::size_t>(length));
    }
    close(fd);
    return text;
}

}  // namespace

PageZoom::PageZoom(WebView& view, std::string folder)
    : view_(view),
      folder_(std::move(folder)),
      percent_(read_zoom(read_small_file(Glib::build_filename(folder_, kZoomFileName)))) {
    webkit_web_view_set_zoom_level(view_.get(), percent_ / 100.0);
}

void PageZoom::zoom_in() {
    change_to(vantor::zoom_in(percent_));
}

void PageZoom::zoom_out() {
    change_to(vantor::zoom_out(percent_));
}

void PageZoom::reset() {
    change_to(kDefaultZoom);
}

void PageZoom::change_to(int percent) {
    if (percent == percent_) return;
    percent_ = percent;
    webkit_web_view_set_zoom_level(view_.get(), percent_ / 100.0);
    // Kept at once, replaced whole: a crash later never leaves half a file.
    // Where it cannot be written the zoom still holds for this run; a lost
    // zoom is not worth a message.
    g_mkdir_with_parents(folder_.c_str(), 0700);
    const auto text = zoom_file_text(percent_);
    g_file_set_contents_full(Glib::build_filename(folder_, kZoomFileName).c_str(), text.data(),
                             static_cast<gssize>(text.size()), G_FILE_SET_CONTENTS_CONSISTENT, 0600,
                             nullptr);
}

}  // namespace vantor
