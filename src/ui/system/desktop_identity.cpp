#include "system/desktop_identity.h"

#include <gdk/gdk.h>
#include <glibmm/miscutils.h>
#include <gtkmm/window.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "web_app.h"

namespace vantor {

namespace {

// The window's own application id, kept as the window's data.
constexpr const char* kApplicationIdKey = "vantor-application-id";

// The process's, for windows that have none of their own.
std::string& process_application_id() {
    static std::string id;
    return id;
}

const char* own_application_id(GtkWindow* window) {
    return static_cast<const char*>(g_object_get_data(G_OBJECT(window), kApplicationIdKey));
}

std::string application_id_of(GtkWindow* window) {
    // A dialog (the engine's file chooser, say) belongs with its window.
    for (GtkWindow* each = window; each != nullptr; each = gtk_window_get_transient_for(each)) {
        if (const char* id = own_application_id(each)) return id;
    }
    return process_application_id();
}

#ifdef GDK_WINDOWING_WAYLAND
// GTK gives every window of the process the program's name as its application
// id, and gives it again each time the window is mapped (its Wayland surface
// is made anew): the window's own is given right after, before the window's
// first frame, so a dock never sees the other.
gboolean on_map(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
    auto* widget = GTK_WIDGET(g_value_get_object(&values[0]));
    if (!GTK_IS_WINDOW(widget) || !gtk_widget_is_toplevel(widget)) return TRUE;
    GdkWindow* surface = gtk_widget_get_window(widget);
    if (surface == nullptr || !GDK_IS_WAYLAND_WINDOW(surface)) return TRUE;
    const auto id = application_id_of(GTK_WINDOW(widget));
    // Menus and tooltips are pop-ups, which have no id: GTK skips them.
    if (!id.empty()) gdk_wayland_window_set_application_id(surface, id.c_str());
    return TRUE;  // stays connected
}
#endif

// Follows every window as it is mapped, from the first window on (the
// toolkit is up by then).
void follow_mapped_windows() {
#ifdef GDK_WINDOWING_WAYLAND
    static bool following = false;
    if (following) return;
    following = true;
    g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, &on_map, nullptr,
                               nullptr);
#endif
}

}  // namespace

void show_as_launch_name(const std::string& launch) {
    if (launch.empty()) return;
    // The name part of WM_CLASS is the program's name, the class part the
    // program class, which GDK would otherwise derive from the name with its
    // first letter in capitals.
    g_set_prgname(launch.c_str());
    gdk_set_program_class(launch.c_str());
    process_application_id() = application_id(launch);
}

void show_as_launch_name(Gtk::Window& window, const std::string& launch) {
    if (launch.empty()) return;
    // GTK keeps one class for every window of a program; a window may still
    // carry a class of its own, which is what several web apps in one process
    // need.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_window_set_wmclass(window.gobj(), launch.c_str(), launch.c_str());
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_object_set_data_full(G_OBJECT(window.gobj()), kApplicationIdKey,
                           g_strdup(application_id(launch).c_str()), g_free);
    follow_mapped_windows();
}

std::vector<Glib::RefPtr<Gdk::Pixbuf>> program_icons(const std::string& resource_dir) {
    std::vector<Glib::RefPtr<Gdk::Pixbuf>> icons;
    for (const char* file : {"vntr064.png", "vntr064@2x.png"}) {
        try {
            icons.push_back(
                Gdk::Pixbuf::create_from_file(Glib::build_filename(resource_dir, file)));
        } catch (const Glib::Error&) {
            // A missing size: the window manager scales the other one.
        }
    }
    return icons;
}

void use_program_icon(const std::string& resource_dir) {
    const auto icons = program_icons(resource_dir);
    if (!icons.empty()) Gtk::Window::set_default_icon_list(icons);
}

}  // namespace vantor
