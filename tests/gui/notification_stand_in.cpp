/*
 * Plays the desktop's notification service for a test. It opens its own session bus connection,
 * registers an object for the interface at kPath and takes the well-known name, and the
 * constructor waits until the bus grants or refuses it. Notify calls reaching on_method_call
 * become Notice records with fresh ids, read through notices(). invoke sends ActionInvoked for a
 * recorded notice, as a click would. The destructor releases the name, the object and the
 * connection in the reverse order.
 */
#include "notification_stand_in.h"

#include <stdexcept>

#include "gui_fixture.h"

namespace vantor::test {

namespace {

// The in-arguments of Notify here are the ones the format string in on_method_call unpacks, in the
// same order.
constexpr const char* kInterface = R"xml(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>)xml";

constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kName = "org.freedesktop.Notifications";

}  // namespace

// Compares keys only, in order; labels are never looked at.
bool NotificationStandIn::Notice::has_action(const std::string& key) const {
    for (const auto& [action, label] : actions) {
        if (action == key) return true;
    }
    return false;
}

NotificationStandIn::NotificationStandIn() {
    // A connection of its own, as a real service would have.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (address == nullptr) throw std::runtime_error("no session bus");
    bus_ = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    if (bus_ == nullptr) throw std::runtime_error("the session bus cannot be reached");
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
    static const GDBusInterfaceVTable vtable = {
        &NotificationStandIn::on_method_call, nullptr, nullptr, {}};
    registration_ = g_dbus_connection_register_object(bus_, kPath, node->interfaces[0], &vtable,
                                                      this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    // REPLACE asks to take the name from a current owner; each callback only sets a flag, read by
    // the wait below.
    name_ = g_bus_own_name_on_connection(
        bus_, kName, G_BUS_NAME_OWNER_FLAGS_REPLACE,
        [](GDBusConnection*, const char*, gpointer self) {
            static_cast<NotificationStandIn*>(self)->owned_ = true;
        },
        [](GDBusConnection*, const char*, gpointer self) {
            static_cast<NotificationStandIn*>(self)->lost_ = true;
        },
        this, nullptr);
    // Throws when neither callback came in time or the name was lost, so the constructor returns
    // only once the name was granted.
    if (!wait_until([this] { return owned_ || lost_; }) || !owned_)
        throw std::runtime_error("the notification service's name is taken");
}

NotificationStandIn::~NotificationStandIn() {
    g_bus_unown_name(name_);
    g_dbus_connection_unregister_object(bus_, registration_);
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
}

// The signal has no destination, carries the notice's id and the key, and the key is not checked
// against the notice's actions.
void NotificationStandIn::invoke(const Notice& notice, const std::string& key) {
    g_dbus_connection_emit_signal(bus_, nullptr, kPath, kName, "ActionInvoked",
                                  g_variant_new("(us)", notice.id, key.c_str()), nullptr);
}

void NotificationStandIn::on_method_call(GDBusConnection*, const char*, const char*, const char*,
                                         const char* method, GVariant* parameters,
                                         GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<NotificationStandIn*>(data);
    const std::string name = method;
    if (name == "Notify") {
        Notice notice;
        const char *app = nullptr, *icon = nullptr, *title = nullptr, *body = nullptr;
        guint32 replaces = 0;
        GVariantIter* actions = nullptr;
        GVariant* hints = nullptr;
        gint32 timeout = 0;
        // The & strings borrow from parameters and are copied into the Notice below; the @ form
        // hands back a reference to the hints, unreffed after. replaces, icon and timeout are read
        // but not kept, so every call gets a new id: the first notice 1, the next 2.
        g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &title, &body,
                      &actions, &hints, &timeout);
        notice.id = self->next_id_++;
        notice.app_name = app;
        notice.title = title;
        notice.body = body;
        const char *key = nullptr, *label = nullptr;
        // Reads keys and labels in pairs; an odd last key is dropped, so ["default", "Open", "x"]
        // gives the one pair (default, Open).
        while (g_variant_iter_next(actions, "&s", &key) &&
               g_variant_iter_next(actions, "&s", &label))
            notice.actions.emplace_back(key, label);
        g_variant_iter_free(actions);
        g_variant_unref(hints);
        self->notices_.push_back(notice);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", notice.id));
    } else if (name == "GetCapabilities") {
        const char* capabilities[] = {"actions", "body", nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
    } else if (name == "GetServerInformation") {
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(ssss)", "stand-in", "vantor tests", "1", "1.2"));
    } else {
        // Any other method, CloseNotification among them, gets an empty reply and leaves the
        // recorded notices as they are.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

}  // namespace vantor::test
