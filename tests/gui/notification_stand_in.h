// A stand-in for the desktop's notification service on the test's private
// session bus: it owns org.freedesktop.Notifications, records every notice
// the program shows, and can play the user choosing one of a notice's actions.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vantor::test {

class NotificationStandIn {
  public:
    struct Notice {
        std::uint32_t id = 0;
        std::string app_name;
        std::string title;
        std::string body;
        std::vector<std::pair<std::string, std::string>> actions;  // (key, label)
        bool has_action(const std::string& key) const;
    };

    // Owns the service's name on the session bus once this returns; throws
    // when the name cannot be had.
    NotificationStandIn();
    ~NotificationStandIn();
    NotificationStandIn(const NotificationStandIn&) = delete;
    NotificationStandIn& operator=(const NotificationStandIn&) = delete;

    const std::vector<Notice>& notices() const { return notices_; }

    // The user chose the action key on the notice.
    void invoke(const Notice& notice, const std::string& key);

  private:
    static void on_method_call(GDBusConnection*, const char* sender, const char* path,
                               const char* interface, const char* method, GVariant* parameters,
                               GDBusMethodInvocation* invocation, gpointer self);

    GDBusConnection* bus_ = nullptr;
    guint registration_ = 0;
    guint name_ = 0;
    bool owned_ = false;
    bool lost_ = false;
    std::uint32_t next_id_ = 1;
    std::vector<Notice> notices_;
};

}  // namespace vantor::test
