// A desktop settings portal on a private session bus, for the tests of the
// program following the desktop's light or dark appearance.
#pragma once

#include <gio/gio.h>

#include <string>
#include <utility>
#include <vector>

namespace vantor::test {

// A settings portal on a private session bus that answers color-scheme.
class FakePortal {
  public:
    explicit FakePortal(guint32 scheme) : scheme_(scheme) {
        bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
        // The private bus unsets DISPLAY (against X11 bus autolaunch) and
        // XDG_RUNTIME_DIR (against the bus socket kept there). The windows
        // need them back: the X server is found through the one, a Wayland
        // compositor through the other.
        std::vector<std::pair<const char*, std::string>> kept;
        for (const char* name : {"DISPLAY", "XDG_RUNTIME_DIR"}) {
            if (const char* value = g_getenv(name)) kept.emplace_back(name, value);
        }
        g_test_dbus_up(bus_);
        for (const auto& [name, value] : kept)
            g_setenv(name, value.c_str(), true);
        connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        static const char kXml[] =
            "<node><interface name='org.freedesktop.portal.Settings'>"
            "<method name='Read'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
            "<arg type='v' direction='out'/></method>"
            "<signal name='SettingChanged'><arg type='s'/><arg type='s'/><arg type='v'/></signal>"
            "</interface></node>";
        info_ = g_dbus_node_info_new_for_xml(kXml, nullptr);
        static const GDBusInterfaceVTable kVtable = {&FakePortal::call, nullptr, nullptr, {}};
        g_dbus_connection_register_object(connection_, "/org/freedesktop/portal/desktop",
                                          info_->interfaces[0], &kVtable, this, nullptr, nullptr);
        owner_ = g_bus_own_name_on_connection(connection_, "org.freedesktop.portal.Desktop",
                                              G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr,
                                              nullptr, nullptr);
    }
    ~FakePortal() {
        g_bus_unown_name(owner_);
        g_dbus_node_info_unref(info_);
        g_object_unref(connection_);
        // The toolkit keeps the session bus it was given until the process
        // ends, and g_test_dbus_down() (also run when the object goes) would
        // wait for that until its time-out. The daemon stops; the object
        // stays with the process, which each of these tests has of its own.
        g_test_dbus_stop(bus_);
        stopped_bus_ = bus_;
    }

    void change(guint32 scheme) {
        scheme_ = scheme;
        g_dbus_connection_emit_signal(connection_, nullptr, "/org/freedesktop/portal/desktop",
                                      "org.freedesktop.portal.Settings", "SettingChanged",
                                      g_variant_new("(ssv)", "org.freedesktop.appearance",
                                                    "color-scheme", g_variant_new_uint32(scheme)),
                                      nullptr);
    }

  private:
    static void call(GDBusConnection*, const char*, const char*, const char*, const char*,
                     GVariant*, GDBusMethodInvocation* invocation, gpointer self) {
        const auto scheme = static_cast<FakePortal*>(self)->scheme_;
        // Wrapped twice, as older portals answer.
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(v)", g_variant_new_variant(g_variant_new_uint32(scheme))));
    }

    guint32 scheme_;
    GTestDBus* bus_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    GDBusNodeInfo* info_ = nullptr;
    guint owner_ = 0;
    static inline GTestDBus* stopped_bus_ = nullptr;
};

}  // namespace vantor::test
