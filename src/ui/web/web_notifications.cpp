#include "web/web_notifications.h"

#include <cairo.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace vantor {

namespace {

// The site's icon as the desktop takes pictures: RGBA bytes, not
// premultiplied; empty when the site has none (yet).
DesktopNotifications::Image site_icon(WebKitWebView* view) {
    DesktopNotifications::Image image;
    cairo_surface_t* icon = webkit_web_view_get_favicon(view);
    if (icon == nullptr || cairo_surface_get_type(icon) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(icon) != CAIRO_FORMAT_ARGB32) {
        return image;
    }
    cairo_surface_flush(icon);
    const int width = cairo_image_surface_get_width(icon);
    const int height = cairo_image_surface_get_height(icon);
    const int stride = cairo_image_surface_get_stride(icon);
    const unsigned char* data = cairo_image_surface_get_data(icon);
    if (data == nullptr || width <= 0 || height <= 0) return image;
    image.width = width;
    image.height = height;
    image.rgba.reserve(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            // Cairo keeps a pixel as one native word, alpha in the top byte,
            // the colours multiplied by it.
            const std::uint32_t pixel = row[x];
            const unsigned alpha = pixel >> 24;
            const auto colour = [&](int shift) {
                const unsigned value = (pixel >> shift) & 0xff;
                return static_cast<std::uint8_t>(alpha == 0 ? 0
                                                            : (value * 255 + alpha / 2) / alpha);
            };
            image.rgba.push_back(colour(16));
            image.rgba.push_back(colour(8));
            image.rgba.push_back(colour(0));
            image.rgba.push_back(static_cast<std::uint8_t>(alpha));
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
        notice, site_icon(view.get()),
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
