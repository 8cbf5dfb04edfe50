#include "system/host_link.h"

#include <glib/gstdio.h>
#include <glibmm/main.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "glib_ptr.h"
#include "host_name.h"

namespace vantor {

namespace {

constexpr const char* kPath = "/org/vantor/Host";
constexpr const char* kInterface = "org.vantor.Host";
constexpr const char* kIntrospection = R"xml(
<node>
  <interface name="org.vantor.Host">
    <method name="Open">
      <arg type="s" name="executable_path" direction="in"/>
      <arg type="s" name="startup_id" direction="in"/>
      <arg type="x" name="deadline" direction="in"/>
    </method>
  </interface>
</node>
)xml";

// What tells one build of the program from another: its file, as the kernel
// started it.
std::string program_identity() {
    const GText path(g_file_read_link("/proc/self/exe", nullptr));
    GStatBuf info{};
    if (!path || g_stat(path.get(), &info) != 0) return "unknown";
    return std::string(path.get()) + " " + std::to_string(info.st_dev) + ":" +
           std::to_string(info.st_ino) + " " + std::to_string(info.st_size) + " " +
           std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
}

}  // namespace

GObjectPtr<GDBusConnection> session_bus() {
    // GIO would start a bus of its own for an X display that has none
    // (autolaunch): asking for a host is not worth that.
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    const bool known =
        (address != nullptr && *address != '\0') ||
        (runtime != nullptr && *runtime != '\0' &&
         g_file_test(GText(g_build_filename(runtime, "bus", nullptr)).get(), G_FILE_TEST_EXISTS));
    if (!known) return nullptr;
    return GObjectPtr<GDBusConnection>(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
}

std::string own_host_bus_name() {
    std::vector<std::string> environment;
    const GTextList variables(g_get_environ());
    for (gchar** variable = variables.get(); *variable != nullptr; ++variable)
        environment.emplace_back(*variable);
    return host_bus_name(environment, program_identity());
}

bool hand_over(GDBusConnection* bus, const std::string& bus_name,
               const std::string& executable_path, const std::string& startup_id,
               std::chrono::milliseconds patience) {
    // The host opens the web app only while this start still waits for its
    // answer; both read the same clock.
    const gint64 deadline = g_get_monotonic_time() + patience.count() * 1000;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, bus_name.c_str(), kPath, kInterface, "Open",
        g_variant_new("(ssx)", executable_path.c_str(), startup_id.c_str(), deadline), nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, static_cast<int>(patience.count()), nullptr, &error);
    if (reply == nullptr) {
        g_error_free(error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

// A call to open a web app, while its caller's user is checked.
struct HostService::Call {
    HostService* service;
    GObjectPtr<GDBusMethodInvocation> invocation;
    std::string executable_path;
    std::string startup_id;
    gint64 deadline;
};

HostService::HostService(GDBusConnection* bus, std::string bus_name, Open open)
    : bus_(share_ref(bus)), open_(std::move(open)), cancellable_(g_cancellable_new()) {
    static const GDBusInterfaceVTable kVTable = {
        &HostService::on_method_call, nullptr, nullptr, {}};
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    object_ = g_dbus_connection_register_object(bus_.get(), kPath, node->interfaces[0], &kVTable,
                                                this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    if (object_ == 0) return;
    // Never queued: a start that finds the name taken runs its web app alone.
    name_ = g_bus_own_name_on_connection(
        bus_.get(), bus_name.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
        &HostService::on_name_acquired, &HostService::on_name_lost, this, nullptr);
}

HostService::~HostService() {
    g_cancellable_cancel(cancellable_.get());
    if (name_ != 0) g_bus_unown_name(name_);
    if (object_ != 0) g_dbus_connection_unregister_object(bus_.get(), object_);
}

void HostService::on_name_acquired(GDBusConnection*, const char*, gpointer self) {
    static_cast<HostService*>(self)->owns_name_ = true;
}

void HostService::on_name_lost(GDBusConnection*, const char*, gpointer self) {
    static_cast<HostService*>(self)->owns_name_ = false;
}

void HostService::on_method_call(GDBusConnection* bus, const char* sender, const char*, const char*,
                                 const char*, GVariant* parameters,
                                 GDBusMethodInvocation* invocation, gpointer self) {
    // GDBus lets through only the one method the interface has, with its
    // arguments' types.
    auto* service = static_cast<HostService*>(self);
    const char* path = nullptr;
    const char* startup_id = nullptr;
    gint64 deadline = 0;
    g_variant_get(parameters, "(&s&sx)", &path, &startup_id, &deadline);
    // The call is answered once, which gives up the reference it came with.
    auto* call = new Call{service, GObjectPtr<GDBusMethodInvocation>(invocation), path, startup_id,
                          deadline};
    // The session bus lets its own user in; the host opens web apps for
    // nobody else all the same.
    g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "GetConnectionUnixUser",
                           g_variant_new("(s)", sender), G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, service->cancellable_.get(),
                           &HostService::on_sender_user, call);
}

void HostService::on_sender_user(GObject* bus, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<Call> call(static_cast<Call*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    if (reply == nullptr) {
        const GErrorPtr owned(error);
        g_dbus_method_invocation_return_dbus_error(call->invocation.release(),
                                                   "org.vantor.Host.Error.Failed", error->message);
        return;
    }
    guint32 user = 0;
    g_variant_get(reply, "(u)", &user);
    g_variant_unref(reply);
    if (user != getuid()) {
        g_dbus_method_invocation_return_dbus_error(call->invocation.release(),
                                                   "org.freedesktop.DBus.Error.AccessDenied",
                                                   "Web apps are opened for this user only");
        return;
    }
    // A start that gave up waiting has gone on alone: opening its web app
    // here too would show it twice.
    if (g_get_monotonic_time() > call->deadline) {
        g_dbus_method_invocation_return_dbus_error(call->invocation.release(),
                                                   "org.vantor.Host.Error.TooLate",
                                                   "The start stopped waiting");
        return;
    }
    g_dbus_method_invocation_return_value(call->invocation.release(), nullptr);
    call->service->open_(call->executable_path, call->startup_id);
}

}  // namespace vantor
