/*
 * Builds the main window around one web view and a menu bar, and sends each menu command either to
 * the page's editing or to the App. It keeps the App's stored window coordinates in step with the
 * window. Resizes are recorded only after open(): Event_Open sets app_.wopen, and only then does
 * Event_Resized write left, top, width and height into app_.wincoords. Stored coordinates are
 * fitted to the current monitors' work areas before they are applied.
 */
#include "browser/main_window.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>

#include "app/app.h"
#include "settings/window_record.h"

namespace vantor {

namespace {

// This size is used when fewer than four coordinates are stored, and it also seeds last_width_ and
// last_height_.
constexpr int kDesignWidth = 960;
constexpr int kDesignHeight = 640;

Rect to_rect(const Gdk::Rectangle& r) {
    return {r.get_x(), r.get_y(), r.get_width(), r.get_height()};
}

// Where the stored geometry may go on the current screens.
Rect placed(const WinCoords& coords, const Glib::RefPtr<Gdk::Display>& display) {
    // The work area of every monitor, in the display's order, is handed to place_on_screen
    // together with one primary area.
    std::vector<Rect> work_areas;
    for (int i = 0; i < display->get_n_monitors(); ++i) {
        Gdk::Rectangle area;
        display->get_monitor(i)->get_workarea(area);
        work_areas.push_back(to_rect(area));
    }
    // When the display names no primary monitor, the first monitor stands in for it; with no
    // monitors at all an empty Rect is passed.
    Rect primary = work_areas.empty() ? Rect{} : work_areas.front();
    if (auto monitor = display->get_primary_monitor()) {
        Gdk::Rectangle area;
        monitor->get_workarea(area);
        primary = to_rect(area);
    }
    return place_on_screen({coords[0], coords[1], coords[2], coords[3]}, work_areas, primary);
}

}  // namespace

// The menu bar calls back into this window rather than the App, so that editing items can depend
// on whether the page has the focus.
MainWindow::MainWindow(App& app, WebContext& context)
    : app_(app),
      url_(std::make_unique<WebView>(context)),
      menu_bar_(std::make_unique<MenuBar1>(
          accels_, [this](std::string_view name) { return handles(name); },
          [this](const std::string& name) { command(name); })) {
    set_title("Untitled");
    set_default_size(kDesignWidth, kDesignHeight);
    Gdk::Geometry limits{};
    // The same bounds apply to both axes, from kMinWindowSide and kMaxWindowSide.
    limits.min_width = limits.min_height = static_cast<int>(kMinWindowSide);
    limits.max_width = limits.max_height = static_cast<int>(kMaxWindowSide);
    set_geometry_hints(*this, limits, Gdk::HINT_MIN_SIZE | Gdk::HINT_MAX_SIZE);

    url_->set_create_handler(
        [this](WebView& opener, bool gesture) { return app_.open_popup(opener, gesture); });
    add_accel_group(accels_);
    content_.pack_start(*menu_bar_, Gtk::PACK_SHRINK);
    url_->widget().set_hexpand(true);
    url_->widget().set_vexpand(true);
    content_.pack_end(url_->widget(), Gtk::PACK_EXPAND_WIDGET);
    add(content_);
    content_.show_all();
    // The editing commands are available while the page has the focus.
    focus_changed_ =
        signal_set_focus().connect([this](Gtk::Widget*) { menu_bar_->update_availability(); });
    url_->widget().grab_focus();
}

MainWindow::~MainWindow() {
    // Taking the window apart moves the focus; the menu bar goes first.
    focus_changed_.disconnect();
}

bool MainWindow::handles(std::string_view name) const {
    // Editing items are offered only while the web view itself holds the focus; every other name
    // is for the App to answer.
    if (WebView::is_editing_command(name)) return url_->widget().is_focus();
    return app_.handles(name);
}

void MainWindow::command(const std::string& name) {
    if (WebView::is_editing_command(name)) {
        // An editing command is dropped unless the page has the focus at the moment it fires,
        // whatever the menu showed.
        if (url_->widget().is_focus()) url_->execute_editing_command(name);
        return;
    }
    app_.menu_command(name);
}

void MainWindow::open() {
    URL_Open();
    Event_Open();
}

void MainWindow::URL_Open() {
    app_.toonURL();
}

void MainWindow::Event_Open() {
    int width = kDesignWidth;
    int height = kDesignHeight;
    // The four numbers are left, top, width and height, in the order Event_Resized writes them;
    // with fewer, the window keeps its default size and place.
    if (app_.wincoords.size() >= 4) {
        const auto place = placed(app_.wincoords, get_display());
        width = static_cast<int>(place.width);
        height = static_cast<int>(place.height);
        move(static_cast<int>(place.x), static_cast<int>(place.y));
        resize(width, height);
    }
    // Seeding the last size means a configure event that reports this same size is not taken for a
    // resize.
    last_width_ = width;
    last_height_ = height;
    app_.wopen = true;
}

bool MainWindow::on_configure_event(GdkEventConfigure* event) {
    const bool handled = DocumentWindow::on_configure_event(event);
    Event_Resized();
    return handled;
}

void MainWindow::Event_Resized() {
    // Nothing is recorded before open() has run, so configure events from building and first
    // showing the window leave the stored geometry alone.
    if (!app_.wopen) return;
    int width = 0, height = 0;
    get_size(width, height);
    if (width == last_width_ && height == last_height_) return;  // moved, not resized
    last_width_ = width;
    last_height_ = height;
    int left = 0, top = 0;
    get_position(left, top);
    // resize(4) makes room when nothing was stored. A pure move, say from (10,10) to (50,50) at
    // 960x640, never gets here, so the record keeps the old position.
    app_.wincoords.resize(4);
    app_.wincoords[0] = left;
    app_.wincoords[1] = top;
    app_.wincoords[2] = width;
    app_.wincoords[3] = height;
}

}  // namespace vantor
