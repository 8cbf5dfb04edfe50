// How a copy of the program shows itself to the desktop. Its windows carry the
// launch name as their class and the program's name, so docks and task bars
// show, group and pin every web app apart, and a desktop entry whose
// StartupWMClass is the launch name finds its windows. Until a page gives a
// window an icon of its own, every window shows the program's picture.
//
// The application object itself keeps no application id: with one it would
// register on the session bus at every start, and a failed registration would
// stop the program; windows are matched to their launcher by their class.
#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/window.h>

#include <string>
#include <vector>

namespace vantor {

// Makes the launch name the program's name and its windows' class (both
// parts of WM_CLASS); windows made from now on carry it.
void show_as_launch_name(const std::string& launch);

// Gives one window the launch name as its class (both parts of WM_CLASS), so
// that windows of several web apps in one process each show as their own.
// Before the window is first shown.
void show_as_launch_name(Gtk::Window& window, const std::string& launch);

// The program's picture at the sizes a window icon needs, read from the image
// files beside the executable (vntr064.png and its double-sized twin); empty
// when none can be read.
std::vector<Glib::RefPtr<Gdk::Pixbuf>> program_icons(const std::string& resource_dir);

// Gives every window without an icon of its own the program's picture.
void use_program_icon(const std::string& resource_dir);

}  // namespace vantor
