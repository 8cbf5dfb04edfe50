#include "windows/page_zoom.h"

#include "files.h"
#include "zoom_steps.h"

namespace vantor {

namespace {

// The zoom file holds a few characters: a larger file is something else.
constexpr std::size_t kLargestZoomFile = 64;

// The zoom file's text, or empty. Only a small regular file is read: a
// folder, a pipe or a device in its place must not hold up the window.
std::string read_zoom_file(const std::string& path) {
    return read_regular_file(path, kLargestZoomFile).text;
}

}  // namespace

PageZoom::PageZoom(WebView& view, std::string file)
    : view_(view), file_(std::move(file)), percent_(read_zoom(read_zoom_file(file_))) {
    view_.set_zoom(percent_ / 100.0);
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
    view_.set_zoom(percent_ / 100.0);
    // Kept at once, replaced whole: a crash later never leaves half a file.
    // Where it cannot be written the zoom still holds for this run; a lost
    // zoom is not worth a message.
    replace_private_file(file_, zoom_file_text(percent_));
}

}  // namespace vantor
