#include "windows/site_icon.h"

#include <glib/gstdio.h>

#include <algorithm>

#include "files.h"
#include "picture.h"

namespace vantor {

namespace {

// A kept icon is a small PNG; a larger file under its name is not read at start.
constexpr gsize kLargestKeptFile = 1 << 20;

Glib::RefPtr<Gdk::Pixbuf> at_most_largest_size(Glib::RefPtr<Gdk::Pixbuf> icon) {
    const int width = icon->get_width(), height = icon->get_height();
    const int longest = std::max(width, height);
    if (longest <= kLargestSiteIcon) return icon;
    return icon->scale_simple(std::max(1, width * kLargestSiteIcon / longest),
                              std::max(1, height * kLargestSiteIcon / longest),
                              Gdk::INTERP_BILINEAR);
}

// The kept icon, when there is a readable one; anything else under its name
// (not a picture, or one far larger than it should be) leaves the program's
// icon, and is never decoded whole.
Glib::RefPtr<Gdk::Pixbuf> read_kept(const std::string& file, std::string& bytes) {
    auto kept = read_regular_file(file, kLargestKeptFile);
    if (kept.outcome != FileText::Outcome::Read) return {};
    auto picture = read_picture(kept.text, kLargestSiteIcon);
    if (!picture.pixbuf) return {};
    bytes = std::move(kept.text);
    return Glib::wrap(picture.pixbuf.release());
}

}  // namespace

SiteIcon::SiteIcon(Gtk::Window& window, WebView& view, std::string kept_file)
    : window_(window), view_(view), kept_file_(std::move(kept_file)) {
    if (!kept_file_.empty()) {
        // Read while the window is still hidden: its first frame has the icon.
        if (auto kept = read_kept(kept_file_, kept_png_)) show(kept);
    }
    favicon_changed_ = view_.signal_favicon_changed().connect(
        sigc::mem_fun(*this, &SiteIcon::on_view_favicon_changed));
}

SiteIcon::~SiteIcon() {
    favicon_changed_.disconnect();
}

void SiteIcon::on_view_favicon_changed() {
    // A page that starts loading has no icon yet; the window keeps the one it
    // shows until the site gives another, so the dock does not flicker.
    auto favicon = view_.favicon();
    if (!favicon) return;
    favicon = at_most_largest_size(favicon);
    show(favicon);
    keep(favicon);
}

void SiteIcon::show(Glib::RefPtr<Gdk::Pixbuf> icon) {
    icon_ = std::move(icon);
    // Without an icon of its own the window shows the default one.
    gtk_window_set_icon(window_.gobj(), icon_ ? icon_->gobj() : nullptr);
}

void SiteIcon::keep(const Glib::RefPtr<Gdk::Pixbuf>& icon) {
    if (kept_file_.empty()) return;
    gchar* buffer = nullptr;
    gsize size = 0;
    if (!gdk_pixbuf_save_to_buffer(icon->gobj(), &buffer, &size, "png", nullptr, nullptr)) return;
    std::string png(buffer, size);
    g_free(buffer);
    if (png == kept_png_) return;
    // What is kept only saves a moment at the next start: a write that fails
    // costs nothing else, and is not worth a message.
    if (replace_private_file(kept_file_, png)) kept_png_ = std::move(png);
}

void SiteIcon::forget() {
    show({});
    if (!kept_file_.empty()) g_unlink(kept_file_.c_str());
    kept_png_.clear();
}

}  // namespace vantor
