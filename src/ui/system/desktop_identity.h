// How a copy of the program shows itself to the desktop, so docks and task
// bars show, group and pin every web app apart, each under its own launcher.
// On X11 its windows carry the launch name as their class and the program's
// name, which a desktop entry names as StartupWMClass. On Wayland, where a
// dock matches a window by its application id to the desktop entry of that
// id, every window carries the application id of its launch name
// (application_id(), "org.vantor.app.<id>"): the id whose desktop entry
// vantor-webapp writes, and org.vantor.app.vantor for the program's own.
// Until a page gives a window an icon of its own, every window shows the
// program's picture.
//
// The application object itself keeps no application id: with one it would
// register on the session bus at every start, and a failed registration would
// stop the program; windows are matched to their launcher by their class or
// their own application id.
#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/window.h>

#include <string>
#include <vector>

namespace vantor {

// Makes the launch name the program's name and its windows' class (both
// parts of WM_CLASS); windows made from now on carry it, and on Wayland the
// application id of the launch name unless they have one of their own.
void show_as_launch_name(const std::string& launch);

// Gives one window the launch name as its class (both parts of WM_CLASS) and,
// on Wayland, the application id of the launch name, so that windows of
// several web apps in one process each show as their own. Dialogs that are
// transient for it (a file chooser, a print dialog) carry the same id. Before
// the window is first shown.
void show_as_launch_name(Gtk::Window& window, const std::string& launch);

// The program's picture at the sizes a window icon needs, read from the image
// files beside the executable (vntr064.png and its double-sized twin); empty
// when none can be read.
std::vector<Glib::RefPtr<Gdk::Pixbuf>> program_icons(const std::string& resource_dir);

// Gives every window without an icon of its own the program's picture.
void use_program_icon(const std::string& resource_dir);

}  // namespace vantor
