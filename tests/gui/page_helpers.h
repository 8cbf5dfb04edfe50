// What the tests of links and downloads do with a page as a user would: point
// and click with the real pointer, and wait for a page to be on screen. Scripts
// run through page_script.h.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "gui_fixture.h"
#include "page_script.h"

namespace vantor::test {

// Stores address as the address of the launch name "Portal" in dir.
void store_address(const TempDir& dir, const std::string& address);

// Moves the pointer to x, y of the widget's window and does there what
// xdotool's further arguments say ("click 2", "keydown ctrl click 1 keyup
// ctrl"; nothing for a plain move).
void pointer_at(Gtk::Widget& widget, int x, int y, const std::string& action);

// A page whose one element (id "it") fills it all, so a click anywhere lands on it.
std::string filling_page(const std::string& element);

// Waits until the main window shows the page at uri, loaded, on screen and
// focused, so clicks and keys reach it; nullptr when that does not come.
Gtk::Window* wait_for_page(const std::string& uri);

// The web view of the window as a widget, to point at.
Gtk::Widget& view_widget(Gtk::Window& window);

}  // namespace vantor::test
