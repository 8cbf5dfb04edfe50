#include "web/web_notifications.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "picture.h"

namespace vantor {

namespace {

// The site's icon as the desktop takes pictures: RGBA bytes, not
// premultiplied, at the size notices show pictures at most; empty when the
// site has none (yet).
DesktopNotifications::Image site_icon(const WebView& view) {
    DesktopNotifications::Image image;
    const auto icon = view.favicon();
    if (!icon) return image;
    const auto scaled = at_most(icon->gobj(), kNotificationPictureSide);
    GdkPixbuf* picture = scaled.get();
    if (gdk_pixbuf_get_colorspace(picture) != GDK_COLORSPACE_RGB ||
        gdk_pixbuf_get_bits_per_sample(picture) != 8)
        return image;
    const int width = gdk_pixbuf_get_width(picture);
    const int height = gdk_pixbuf_get_height(picture);
    const int stride = gdk_pixbuf_get_rowstride(picture);
    const int channels = gdk_pixbuf_get_n_channels(picture);
    const bool alpha = gdk_pixbuf_get_has_alpha(picture);
    const guint8* pixels = gdk_pixbuf_read_pixels(picture);
    if (pixels == nullptr || width <= 0 || height <= 0 || channels < (alpha ? 4 : 3)) return image;
    image.width = width;
    image.height = height;
    image.rgba.reserve(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        const guint8* row = pixels + std::size_t(y) * std::size_t(stride);
        for (int x = 0; x < width; ++x) {
            const guint8* pixel = row + std::size_t(x) * std::size_t(channels);
            image.rgba.insert(image.rgba.end(), {pixel[0], pixel[1], pixel[2],
                                                 alpha ? pixel[3] : std::uint8_t{0xff}});
        }
    }
    return image;
}

}  // namespace

// A notification on the desktop: the page's notification object, kept until
// its notice is gone, and the view that showed it, held weakly: the window
// may be closed while the notice stays.
struct WebNotifications::Shown {
    GObjectPtr<WebKitNotification> notification;
    DesktopNotifications::Id id = 0;
    SignalConnection page_closed;
    bool closed_by_page = false;
    GWeakRef view;

    Shown() { g_weak_ref_init(&view, nullptr); }
    ~Shown() { g_weak_ref_clear(&view); }
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;
};

WebNotifications::WebNotifications(std::string app_name) : desktop_(std::move(app_name)) {}

WebNotifications::~WebNotifications() = default;

void WebNotifications::show(WebView& view, WebKitNotification* notification) {
    if (shown_.count(notification) > 0) return;
    auto shown = std::make_unique<Shown>();
    shown->notification = share_ref(notification);
    g_weak_ref_set(&shown->view, view.get());
    shown->page_closed = SignalConnection(notification, "closed",
                                          G_CALLBACK(&WebNotifications::on_page_closed), this);
    auto& entry = *shown;
    shown_[notification] = std::move(shown);

    const char* title = webkit_notification_get_title(notification);
    const char* body = webkit_notification_get_body(notification);
    DesktopNotifications::Notice notice;
    notice.title = title != nullptr ? title : "";
    notice.body = body != nullptr ? body : "";
    // Clicking the notice itself.
    notice.actions = {{"default", "Open"}};
    entry.id = desktop_.show(
        notice, site_icon(view),
        [this, notification](const std::string& key) {
            if (key == "default") on_clicked(notification);
        },
        [this, notification] { on_desktop_closed(notification); });
}

void WebNotifications::on_clicked(WebKitNotification* notification) {
    const auto found = shown_.find(notification);
    if (found == shown_.end()) return;
    if (auto* view = static_cast<GtkWidget*>(g_weak_ref_get(&found->second->view))) {
        GtkWidget* window = gtk_widget_get_toplevel(view);
        if (GTK_IS_WINDOW(window)) gtk_window_present(GTK_WINDOW(window));
        g_object_unref(view);
    }
    webkit_notification_clicked(notification);
}

void WebNotifications::on_page_closed(WebKitNotification* notification, gpointer self) {
    auto* notifications = static_cast<WebNotifications*>(self);
    const auto found = notifications->shown_.find(notification);
    if (found == notifications->shown_.end()) return;
    // The notice goes; once the desktop says it has gone, so does the entry.
    found->second->closed_by_page = true;
    notifications->desktop_.close(found->second->id);
}

void WebNotifications::on_desktop_closed(WebKitNotification* notification) {
    const auto found = shown_.find(notification);
    if (found == shown_.end()) return;
    auto shown = std::move(found->second);
    shown_.erase(found);
    shown->page_closed.disconnect();
    // Dismissed on the desktop: the page hears of it (its close event).
    if (!shown->closed_by_page) webkit_notification_close(notification);
}

}  // namespace vantor
