// How a start reaches the process that already runs web apps in its
// environment, over the session bus: the first start owns the name of its
// environment (host_name.h) and opens every web app that later starts hand it;
// a later start asks that process to open its web app and, once it said yes,
// ends. The host opens only what its own user asks, and only while the start
// that asked is still waiting: one that gave up has gone on alone.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <string>

#include "gobject_ptr.h"

namespace vantor {

// The session bus, when this environment names one; nullptr otherwise (no
// bus is started for the asking).
GObjectPtr<GDBusConnection> session_bus();

// The bus name of the host of this process's environment and program.
std::string own_host_bus_name();

// Asks the host under bus_name to open the web app of executable_path
// (startup_id: the desktop's token of this launch, may be empty). True once
// the host said it opens it; false when there is no host, it refused, or it
// did not answer within patience.
bool hand_over(GDBusConnection* bus, const std::string& bus_name,
               const std::string& executable_path, const std::string& startup_id,
               std::chrono::milliseconds patience);

// Owns bus_name for as long as it lives and opens what later starts hand
// over, on the main loop.
class HostService {
  public:
    using Open =
        std::function<void(const std::string& executable_path, const std::string& startup_id)>;
    HostService(GDBusConnection* bus, std::string bus_name, Open open);
    ~HostService();
    HostService(const HostService&) = delete;
    HostService& operator=(const HostService&) = delete;

    // Whether the name is this process's now.
    bool owns_name() const { return owns_name_; }

  private:
    struct Call;
    static void on_method_call(GDBusConnection*, const char* sender, const char* path,
                               const char* interface, const char* method, GVariant* parameters,
                               GDBusMethodInvocation* invocation, gpointer self);
    static void on_sender_user(GObject* bus, GAsyncResult* result, gpointer call);

    static void on_name_acquired(GDBusConnection*, const char*, gpointer self);
    static void on_name_lost(GDBusConnection*, const char*, gpointer self);

    GObjectPtr<GDBusConnection> bus_;
    Open open_;
    // Cancelled as this goes: a check of a caller still under way then
    // answers the caller and touches nothing of this.
    GObjectPtr<GCancellable> cancellable_;
    guint object_ = 0;
    guint name_ = 0;
    bool owns_name_ = false;
};

}  // namespace vantor
