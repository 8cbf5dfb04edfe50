// A stand-in for the desktop's notification service on the test's private
// session bus: it owns the name org.freedesktop.Notifications, records every
// notice the program asks it to show or close, and clicks, chooses an action
// of or dismisses a notice as a user would.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::test {

class NotificationService {
  public:
    struct Notice {
        std::uint32_t id = 0;
        std::string app_name;
        std::string icon;
        std::string title;
        std::string body;
        std::vector<std::string> actions;  // key, label, key, label, ...
        int image_width = 0;               // of the image-data hint; 0 without one
        int image_height = 0;
        bool closed = false;  // asked to close (CloseNotification)

        // Whether the notice offers the action of that key.
        bool has_action(const std::string& key) const;
    };

    // Owns the name on the session bus; fails the test when there is no bus
    // or the name is taken.
    NotificationService();
    ~NotificationService();
    NotificationService(const NotificationService&) = delete;
    NotificationService& operator=(const NotificationService&) = delete;

    bool owns_name() const { return owns_name_; }
    const std::vector<Notice>& notices() const { return notices_; }

    // The user clicks the notice (the "default" action) or chooses another action.
    void invoke(std::uint32_t id, const std::string& action = "default");
    // The user dismisses the notice.
    void dismiss(std::uint32_t id);

  private:
    static void on_method_call(GDBusConnection*, const char* sender, const char* path,
                               const char* interface, const char* method, GVariant* parameters,
                               GDBusMethodInvocation* invocation, gpointer self);
    void emit(const char* signal, GVariant* parameters);

    GDBusConnection* bus_ = nullptr;
    guint registration_ = 0;
    bool owns_name_ = false;
    std::vector<Notice> notices_;
    std::uint32_t next_id_ = 1;
};

}  // namespace vantor::test
