#include "page_helpers.h"

namespace vantor::test {

void store_address(const TempDir& dir, const std::string& address) {
    g_mkdir_with_parents((dir.path() + "/config").c_str(), 0700);
    write_file(dir.path() + "/config/vntr_portal.ini", address + "\tPortal;\n");
}

void pointer_at(Gtk::Widget& widget, int x, int y, const std::string& action) {
    int left = 0, top = 0;
    widget.get_window()->get_origin(left, top);
    if (!widget.get_has_window()) {
        left += widget.get_allocation().get_x();
        top += widget.get_allocation().get_y();
    }
    const std::string command = "xdotool mousemove " + std::to_string(left + x) + " " +
                                std::to_string(top + y) + " " + action;
    gint status = -1;
    ASSERT_TRUE(g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, nullptr));
    ASSERT_EQ(status, 0) << command;
}

std::string filling_page(const std::string& element) {
    return "<!doctype html><title>start</title><style>html,body{margin:0;height:100%}"
           "#it{display:block;position:fixed;inset:0;width:100%;background:#cde;border:0;"
           "font:40px sans-serif}</style>" +
           element;
}

Gtk::Window* wait_for_page(const std::string& uri) {
    Gtk::Window* window = wait_for_window("main-window");
    if (window == nullptr) return nullptr;
    WebKitWebView* view = find_web_view(*window);
    if (!wait_until([&] { return page_uri(*window) == uri && !webkit_web_view_is_loading(view); }))
        return nullptr;
    if (!wait_until_settled(*window)) return nullptr;
    return window;
}

Gtk::Widget& view_widget(Gtk::Window& window) {
    return *Glib::wrap(GTK_WIDGET(find_web_view(window)));
}

}  // namespace vantor::test
