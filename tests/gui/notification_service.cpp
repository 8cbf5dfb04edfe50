/*
 * Serves the desktop notification interface on the session bus and records what the application
 * sends, so tests can inspect and answer notifications. The constructor opens a separate bus
 * connection, registers the object at kPath, and asks for the well-known name without queuing,
 * recording a test failure when either fails. Each Notify call becomes a Notice with a fresh id in
 * notices_. CloseNotification marks the notice closed and emits NotificationClosed. invoke and
 * dismiss emit the signals a user's click would cause. The destructor gives the name back before
 * unregistering and closing, and returns early when no connection was made.
 */
#include "notification_service.h"

#include <gtest/gtest.h>

namespace vantor::test {

namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

// Notify's in-arguments, in order: application name, id to replace, icon, summary, body, flat
// action list, hints, timeout. It returns the new id. The format string in on_method_call follows
// this order exactly.
constexpr const char* kInterfaceXml = R"xml(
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
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)xml";

// Calls a method of the bus daemon that answers with one number (RequestName,
// ReleaseName); the number, or 0 when the call failed (the error says why).
guint32 call_bus(GDBusConnection* bus, const char* method, GVariant* parameters, GError** error) {
    // A blocking call with the default timeout. A reply of any type other than one unsigned number
    // counts as failure.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        parameters, G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error);
    // A failed call leaves 0. The RequestName check compares against 1, so a failure counts the
    // same as not owning the name.
    guint32 outcome = 0;
    if (reply != nullptr) {
        g_variant_get(reply, "(u)", &outcome);
        g_variant_unref(reply);
    }
    return outcome;
}

}  // namespace

bool NotificationService::Notice::has_action(const std::string& key) const {
    // Actions are a flat list of key/label pairs, so only even positions hold keys. With
    // {"default","Open"}, has_action("Open") is false.
    for (std::size_t i = 0; i < actions.size(); i += 2) {
        if (actions[i] == key) return true;
    }
    return false;
}

NotificationService::NotificationService() {
    // A connection of its own, as a separate service process would have.
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (address != nullptr) {
        bus_ = g_dbus_connection_new_for_address_sync(
            address,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        g_free(address);
    }
    // Without a connection the object stays inert; the destructor's early return on a null bus_
    // covers this case.
    if (bus_ == nullptr) {
        ADD_FAILURE() << "no session bus for the notification service: "
                      << (error != nullptr ? error->message : "");
        g_clear_error(&error);
        return;
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterfaceXml, nullptr);
    // Static, so the table outlives the registration. Only method calls are handled; the interface
    // has no properties.
    static const GDBusInterfaceVTable vtable = {
        &NotificationService::on_method_call, nullptr, nullptr, {}};
    // this is passed as user data so the static on_method_call can reach the instance. No free
    // function is given, which is why the destructor unregisters before the object goes away.
    registration_ = g_dbus_connection_register_object(bus_, kPath, node->interfaces[0], &vtable,
                                                      this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    // Not queuing means a name already owned is refused at once, rather than waited for.
    owns_name_ = call_bus(bus_, "RequestName", g_variant_new("(su)", kName, 4u /* do not queue */),
                          &error) == 1 /* the primary owner */;
    if (!owns_name_) {
        ADD_FAILURE() << "the notification service name is taken: "
                      << (error != nullptr ? error->message : "");
        g_clear_error(&error);
    }
}

NotificationService::~NotificationService() {
    if (bus_ == nullptr) return;
    // Given back before the connection closes, so a service of the next test
    // on the same bus finds the name free.
    if (owns_name_) call_bus(bus_, "ReleaseName", g_variant_new("(s)", kName), nullptr);
    g_dbus_connection_unregister_object(bus_, registration_);
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
}

void NotificationService::on_method_call(GDBusConnection*, const char*, const char*, const char*,
                                         const char* method, GVariant* parameters,
                                         GDBusMethodInvocation* invocation, gpointer self) {
    auto* service = static_cast<NotificationService*>(self);
    const std::string name = method;
    if (name == "Notify") {
        const char *app_name, *icon, *title, *body;
        guint32 replaces = 0;
        GVariantIter* actions = nullptr;
        GVariant* hints = nullptr;
        gint32 timeout = 0;
        // The "&s" strings point into parameters and are copied into the Notice before the call
        // ends. The action iterator must be freed and hints released, since "as" and "@a{sv}" hand
        // over new references.
        g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app_name, &replaces, &icon, &title,
                      &body, &actions, &hints, &timeout);
        Notice notice;
        // Every Notify gets a new id, whatever the replaces argument holds.
        notice.id = service->next_id_++;
        notice.app_name = app_name;
        notice.icon = icon;
        notice.title = title;
        notice.body = body;
        const char* action = nullptr;
        while (g_variant_iter_next(actions, "&s", &action))
            notice.actions.emplace_back(action);
        g_variant_iter_free(actions);
        // Only an image-data hint of the (iiibiiay) shape sets the size. Otherwise the width and
        // height keep their initial values.
        if (GVariant* image = g_variant_lookup_value(hints, "image-data", nullptr)) {
            if (g_variant_is_of_type(image, G_VARIANT_TYPE("(iiibiiay)"))) {
                g_variant_get_child(image, 0, "i", &notice.image_width);
                g_variant_get_child(image, 1, "i", &notice.image_height);
            }
            g_variant_unref(image);
        }
        g_variant_unref(hints);
        service->notices_.push_back(notice);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", notice.id));
    } else if (name == "CloseNotification") {
        guint32 id = 0;
        g_variant_get(parameters, "(u)", &id);
        // The caller is answered first. A signal follows only for a known notice still open; an
        // unknown or already closed id gets just the empty reply.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        for (auto& notice : service->notices_) {
            if (notice.id == id && !notice.closed) {
                notice.closed = true;
                service->emit("NotificationClosed", g_variant_new("(uu)", id, 3u));
            }
        }
    } else if (name == "GetCapabilities") {
        const char* capabilities[] = {"actions", "body", nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
    } else if (name == "GetServerInformation") {
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(ssss)", "stand-in", "vantor tests", "1", "1.2"));
    } else {
        // Any other method gets an empty reply rather than an error.
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

void NotificationService::emit(const char* signal, GVariant* parameters) {
    // A null destination sends the signal to every listener. The interface name is the same string
    // as the bus name.
    g_dbus_connection_emit_signal(bus_, nullptr, kPath, kName, signal, parameters, nullptr);
}

void NotificationService::invoke(std::uint32_t id, const std::string& action) {
    // Signals the action key for that id, as a user's click on that action would.
    emit("ActionInvoked", g_variant_new("(us)", id, action.c_str()));
}

void NotificationService::dismiss(std::uint32_t id) {
    // Reason 2 differs from the 3 that CloseNotification sends, so the application can tell a
    // user's dismissal from its own close.
    emit("NotificationClosed", g_variant_new("(uu)", id, 2u));
}

}  // namespace vantor::test
