// The pages' notifications (new Notification(...)) as desktop notices, under
// the web app's name, with the notification's title and body and the site's
// icon (at most kNotificationPictureSide pixels a side, what notices show). Clicking a notice
// brings the page's window to the front and tells the page (its click event); a notification the
// page closes leaves the desktop, and a notice the user dismisses is closed for the page too.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "gobject_ptr.h"
#include "system/desktop_notifications.h"
#include "web/engine_types.h"
#include "web/web_view.h"

namespace vantor {

// The longest side of the picture a notice carries: desktops show it at 48
// to 64 pixels, twice that on a high-resolution screen.
inline constexpr int kNotificationPictureSide = 128;

class WebNotifications {
  public:
    // Notices appear under app_name, the launch name.
    explicit WebNotifications(std::string app_name);
    ~WebNotifications();
    WebNotifications(const WebNotifications&) = delete;
    WebNotifications& operator=(const WebNotifications&) = delete;

    // Shows a notification of the page in view.
    void show(WebView& view, WebKitNotification* notification);

  private:
    struct Shown;
    static void on_page_closed(WebKitNotification* notification, gpointer self);
    void on_clicked(WebKitNotification* notification);
    void on_desktop_closed(WebKitNotification* notification);

    DesktopNotifications desktop_;
    std::map<WebKitNotification*, std::unique_ptr<Shown>> shown_;
};

}  // namespace vantor
