#include "windows/main_window.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>

namespace vantor {

namespace {

constexpr int kDesignWidth = 960;
constexpr int kDesignHeight = 640;

Rect to_rect(const Gdk::Rectangle& r) {
    return {r.get_x(), r.get_y(), r.get_width(), r.get_height()};
}

// Where the stored geometry may go on the current screens.
Rect placed(const WindowGeometry& stored, const Glib::RefPtr<Gdk::Display>& display) {
    std::vector<Rect> work_areas;
    for (int i = 0; i < display->get_n_monitors(); ++i) {
        Gdk::Rectangle area;
        display->get_monitor(i)->get_workarea(area);
        work_areas.push_back(to_rect(area));
    }
    Rect primary = work_areas.empty() ? Rect{} : work_areas.front();
    if (auto monitor = display->get_primary_monitor()) {
        Gdk::Rectangle area;
        monitor->get_workarea(area);
        primary = to_rect(area);
    }
    return place_on_screen({stored.left, stored.top, stored.width, stored.height}, work_areas,
                           primary);
}

}  // namespace

MainWindow::MainWindow(WindowHost& host, WebContext& context)
    : host_(host),
      view_(std::make_unique<WebView>(context)),
      menu_bar_(std::make_unique<MenuBar>(
          accels_, [this](std::string_view action) { return handles(action); },
          [this](const std::string& action) { carry_out(action); })) {
    set_name("main-window");
    set_title("Untitled");
    set_default_size(kDesignWidth, kDesignHeight);
    Gdk::Geometry limits{};
    limits.min_width = limits.min_height = static_cast<int>(kMinWindowSide);
    limits.max_width = limits.max_height = static_cast<int>(kMaxWindowSide);
    set_geometry_hints(*this, limits, Gdk::HINT_MIN_SIZE | Gdk::HINT_MAX_SIZE);

    view_->set_create_handler(
        [this](WebView& opener, bool gesture) { return host_.popup_for(opener, gesture); });
    add_accel_group(accels_);
    content_.pack_start(*menu_bar_, Gtk::PACK_SHRINK);
    // The browser's keys and the find bar, under the menu bar. Made before the
    // first page loads, so that it paints at the launch name's zoom.
    page_controls_ = std::make_unique<PageControls>(
        *this, *view_, *menu_bar_, context.data_dir(),
        [this](const std::string& uri) { host_.open_outside(uri); });
    content_.pack_start(page_controls_->find_bar(), Gtk::PACK_SHRINK);
    view_->widget().set_hexpand(true);
    view_->widget().set_vexpand(true);
    content_.pack_end(view_->widget(), Gtk::PACK_EXPAND_WIDGET);
    add(content_);
    content_.show_all();
    // The editing commands are available while the page has the focus.
    focus_changed_ =
        signal_set_focus().connect([this](Gtk::Widget*) { menu_bar_->update_availability(); });
    view_->widget().grab_focus();
}

MainWindow::~MainWindow() {
    // Taking the window apart moves the focus; the menu bar goes first.
    focus_changed_.disconnect();
}

bool MainWindow::handles(std::string_view action) const {
    if (WebView::is_editing_command(action)) return view_->widget().is_focus();
    return host_.handles(action);
}

void MainWindow::carry_out(const std::string& action) {
    if (WebView::is_editing_command(action)) {
        if (view_->widget().is_focus()) view_->execute_editing_command(action);
        return;
    }
    host_.carry_out(action);
}

void MainWindow::show_address(const std::string& address, std::string_view launch) {
    set_title(address);
    view_->show_address(address, launch);
}

void MainWindow::place(const WindowGeometry& stored) {
    const auto place = placed(stored, get_display());
    const int width = static_cast<int>(place.width);
    const int height = static_cast<int>(place.height);
    move(static_cast<int>(place.x), static_cast<int>(place.y));
    resize(width, height);
    last_width_ = width;
    last_height_ = height;
    placed_ = true;
}

bool MainWindow::on_configure_event(GdkEventConfigure* event) {
    const bool handled = DocumentWindow::on_configure_event(event);
    if (!placed_) return handled;
    int width = 0, height = 0;
    get_size(width, height);
    if (width == last_width_ && height == last_height_) return handled;  // moved, not resized
    last_width_ = width;
    last_height_ = height;
    int left = 0, top = 0;
    get_position(left, top);
    resized_.emit({left, top, width, height});
    return handled;
}

}  // namespace vantor
