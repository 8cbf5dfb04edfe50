#include "system/desktop_identity.h"

#include <gdk/gdk.h>
#include <glibmm/miscutils.h>
#include <gtkmm/window.h>

namespace vantor {

void show_as_launch_name(const std::string& launch) {
    if (launch.empty()) return;
    // The name part of WM_CLASS is the program's name, the class part the
    // program class, which GDK would otherwise derive from the name with its
    // first letter in capitals.
    g_set_prgname(launch.c_str());
    gdk_set_program_class(launch.c_str());
}

void show_as_launch_name(Gtk::Window& window, const std::string& launch) {
    if (launch.empty()) return;
    // GTK keeps one class for every window of a program; a window may still
    // carry a class of its own, which is what several web apps in one process
    // need.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_window_set_wmclass(window.gobj(), launch.c_str(), launch.c_str());
    G_GNUC_END_IGNORE_DEPRECATIONS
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
