#include "system/appearance.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

namespace vantor {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";
constexpr guint32 kPreferDark = 1;

// Applies a color-scheme value; older portals wrap it in one more variant.
void apply(GVariant* value) {
    GVariant* inner = g_variant_ref(value);
    while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
        GVariant* next = g_variant_get_variant(inner);
        g_variant_unref(inner);
        inner = next;
    }
    if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) {
        // Setting the value, even to the one it has, makes GTK load its theme
        // again and restyle every widget, just as the window first paints:
        // only a change is applied.
        const gboolean dark = g_variant_get_uint32(inner) == kPreferDark;
        GtkSettings* settings = gtk_settings_get_default();
        gboolean current = FALSE;
        g_object_get(settings, "gtk-application-prefer-dark-theme", &current, nullptr);
        if (current != dark)
            g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
    }
    g_variant_unref(inner);
}

void on_read(GObject* connection, GAsyncResult* result, gpointer) {
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, nullptr);
    if (reply == nullptr) return;  // no portal, or no such setting
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    apply(value);
    g_variant_unref(value);
    g_variant_unref(reply);
}

void on_changed(GDBusConnection*, const char*, const char*, const char*, const char*,
                GVariant* parameters, gpointer) {
    const char* space = nullptr;
    const char* key = nullptr;
    GVariant* value = nullptr;
    g_variant_get(parameters, "(&s&sv)", &space, &key, &value);
    if (g_strcmp0(space, kNamespace) == 0 && g_strcmp0(key, kKey) == 0) apply(value);
    g_variant_unref(value);
}

void on_bus(GObject*, GAsyncResult* result, gpointer) {
    GDBusConnection* bus = g_bus_get_finish(result, nullptr);
    if (bus == nullptr) return;  // no session bus: keep GTK's own appearance
    // The subscription and the connection last as long as the program.
    g_dbus_connection_signal_subscribe(bus, kPortal, kSettings, "SettingChanged", kPortalPath,
                                       kNamespace, G_DBUS_SIGNAL_FLAGS_MATCH_ARG0_NAMESPACE,
                                       on_changed, nullptr, nullptr);
    g_dbus_connection_call(bus, kPortal, kPortalPath, kSettings, "Read",
                           g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, on_read, nullptr);
    g_object_unref(bus);
}

}  // namespace

void follow_desktop_appearance() {
    static bool following = false;
    if (following) return;
    following = true;
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, nullptr);
}

}  // namespace vantor
