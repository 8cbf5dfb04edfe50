// Notices on the desktop through the desktop's notification service
// (org.freedesktop.Notifications on the session bus), which needs no
// application id: every launch name shows its notices under its own name.
// Nothing here waits for the service: calls go out asynchronously, and a
// desktop without the service simply shows nothing.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gobject_ptr.h"

namespace vantor {

class DesktopNotifications {
  public:
    struct Notice {
        std::string title;
        std::string body;
        std::string icon;  // an absolute file path or an icon name; may be empty
        // Buttons on the notice: (key, label). Clicking the notice itself
        // reports the key "default" when an action of that key is listed.
        std::vector<std::pair<std::string, std::string>> actions;
    };
    // A notice's action was chosen (its key).
    using ActionHandler = std::function<void(const std::string& key)>;
    // Identifies a notice of this object's own, from show() to its end.
    using Id = std::uint64_t;

    // Notices appear under app_name (the web app's name).
    explicit DesktopNotifications(std::string app_name);
    ~DesktopNotifications();
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    // Shows a notice. on_action runs on the main loop when the user picks one
    // of its actions; on_closed when the notice is gone for any reason.
    Id show(const Notice& notice, ActionHandler on_action = {},
            std::function<void()> on_closed = {});

    // A picture shown with a notice (a site's icon, say): width x height
    // pixels, rows of RGBA bytes, not premultiplied.
    struct Image {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
    };
    // Shows a notice with a picture; a picture whose bytes do not fit its size
    // is left out.
    Id show(const Notice& notice, const Image& image, ActionHandler on_action = {},
            std::function<void()> on_closed = {});

    // Takes a notice off the screen (the page closed it, say).
    void close(Id id);

  private:
    static void on_notify_reply(GObject* source, GAsyncResult* result, gpointer data);
    static void on_signal(GDBusConnection*, const char* sender, const char* path,
                          const char* interface, const char* signal, GVariant* parameters,
                          gpointer self);
    void forget(Id id);

    std::string app_name_;
    GObjectPtr<GDBusConnection> bus_;
    GObjectPtr<GCancellable> cancellable_;
    guint action_subscription_ = 0;
    guint closed_subscription_ = 0;
    Id next_id_ = 1;
    struct Entry {
        std::uint32_t server_id = 0;  // 0 until the service answered
        bool close_when_shown = false;
        ActionHandler on_action;
        std::function<void()> on_closed;
    };
    std::map<Id, Entry> entries_;
    // Lets a reply that arrives after this object is gone find that out.
    std::shared_ptr<DesktopNotifications*> self_;
};

}  // namespace vantor
