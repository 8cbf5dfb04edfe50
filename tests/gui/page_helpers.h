// What the tests of a page do with it as a user would: wait until the main
// window shows it, ready for clicks and keys, and find its parts. Scripts run
// in the page through page_script.h, input goes through gui_fixture.h.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "gui_fixture.h"
#include "page_script.h"
#include "windows/main_window.h"

namespace vantor::test {

// The main window of the running App as the program's own class; nullptr
// when none is shown.
MainWindow* main_window();

// The page a test waits for, by its address, its title or both; a field left
// empty is not looked at.
struct Page {
    std::string uri = {};
    std::string title = {};
};

// Waits until the main window shows the page, loaded, on screen and focused,
// so clicks and keys reach it; nullptr when that does not come.
MainWindow* wait_for_page(const Page& page);

// A page whose one element (id "it") fills it all, so a click anywhere lands on it.
std::string filling_page(const std::string& element);

// The web view of the window as a widget, to point at.
Gtk::Widget& view_widget(Gtk::Window& window);

}  // namespace vantor::test
