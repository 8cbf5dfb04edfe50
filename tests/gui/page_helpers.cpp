/*
 * Finds the program's main window, waits for it to show a given page, and builds pages for pointer
 * tests.
 */
#include "page_helpers.h"

namespace vantor::test {

MainWindow* main_window() {
    return dynamic_cast<MainWindow*>(find_window("main-window"));
}

// Polls until a main window exists whose address and title match the non-empty fields of page and
// whose view has stopped loading, then waits for it to settle; either wait failing gives nullptr.
MainWindow* wait_for_page(const Page& page) {
    MainWindow* window = nullptr;
    const bool shown = wait_until([&] {
        window = main_window();
        return window != nullptr && (page.uri.empty() || page_uri(*window) == page.uri) &&
               (page.title.empty() || page_title(*window) == page.title) &&
               !webkit_web_view_is_loading(window->view().get());
    });
    if (!shown || !wait_until_settled(*window)) return nullptr;
    return window;
}

std::string filling_page(const std::string& element) {
    return "<!doctype html><title>start</title><style>html,body{margin:0;height:100%}"
           "#it{display:block;position:fixed;inset:0;width:100%;background:#cde;border:0;"
           "font:40px sans-serif}</style>" +
           element;
}

Gtk::Widget& view_widget(Gtk::Window& window) {
    return *Glib::wrap(GTK_WIDGET(find_web_view(window)));
}

}  // namespace vantor::test
