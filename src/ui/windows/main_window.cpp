#include "windows/main_window.h"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>

#include "address.h"
#include "system/display.h"
#include "web/downloads.h"
#include "web/permission_policy.h"
#include "web/site_choices.h"
#include "windows/popup_window.h"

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

MainWindow::MainWindow(WindowHost& host, WebSession& session, std::unique_ptr<WebView> view)
    : host_(host),
      session_(session),
      view_(std::move(view)),
      menu_bar_(std::make_unique<MenuBar>(
          accels_, [this](std::string_view action) { return handles(action); },
          [this](const std::string& action) { carry_out(action); })),
      site_icon_(std::make_unique<SiteIcon>(*this, *view_, session.files().site_icon)),
      link_overlay_(std::make_unique<LinkOverlay>(*view_)),
      navigation_policy_(std::make_unique<NavigationPolicy>(
          *view_, session, [this](const std::string& uri) { host_.open_outside(uri); },
          [this](const std::string& uri) { PopupWindow::open(host_, *view_, uri); })),
      navigation_bars_(std::make_unique<NavigationBars>(*navigation_policy_, view_->widget())),
      download_bar_(std::make_unique<DownloadBar>(session.downloads())) {
    set_name("main-window");
    set_title("Untitled");
    // The sizes the program speaks of are those of the page, below the menu
    // bar, and so are its limits.
    const int menu_bar = menu_bar_height();
    set_default_size(kDesignWidth, kDesignHeight + menu_bar);
    Gdk::Geometry limits{};
    limits.min_width = static_cast<int>(kMinWindowSide);
    limits.min_height = static_cast<int>(kMinWindowSide) + menu_bar;
    limits.max_width = static_cast<int>(kMaxWindowSide);
    limits.max_height = static_cast<int>(kMaxWindowSide) + menu_bar;
    set_geometry_hints(*this, limits, Gdk::HINT_MIN_SIZE | Gdk::HINT_MAX_SIZE);

    view_->set_create_handler(
        [this](WebView& opener, bool gesture) { return host_.popup_for(opener, gesture); });
    add_accel_group(accels_);
    content_.pack_start(*menu_bar_, Gtk::PACK_SHRINK);
    capture_bar_ = std::make_unique<CaptureBar>(*view_);
    content_.pack_start(*capture_bar_, Gtk::PACK_SHRINK);
    content_.pack_start(*navigation_bars_, Gtk::PACK_SHRINK);
    // The page's permission requests.
    permissions_ = std::make_unique<PermissionPrompt>(*view_, session.permission_policy());
    permission_bar_ = std::make_unique<PermissionBar>(*permissions_, view_->widget());
    content_.pack_start(*permission_bar_, Gtk::PACK_SHRINK);
    // The browser's keys and the find bar, under the menu bar. Made before the
    // first page loads, so that it paints at the launch name's zoom.
    page_controls_ =
        std::make_unique<PageControls>(*this, *view_, *menu_bar_, session.files().zoom,
                                       [this](const std::string& uri) { host_.open_outside(uri); });
    content_.pack_start(page_controls_->find_bar(), Gtk::PACK_SHRINK);
    view_->widget().set_hexpand(true);
    view_->widget().set_vexpand(true);
    // The downloads run along the bottom, below the page.
    content_.pack_end(*download_bar_, Gtk::PACK_SHRINK);
    content_.pack_end(*link_overlay_, Gtk::PACK_EXPAND_WIDGET);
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
    take_address(address);
    view_->show_address(address, launch);
}

void MainWindow::take_address(const std::string& address) {
    // Another address may be another site: its icon is not the old one's.
    if (!shown_address_.empty() && address != shown_address_) site_icon_->forget();
    shown_address_ = address;
    set_title(address);
    session_.site_choices().set_app_address(resolve_address(address).uri);
}

int MainWindow::menu_bar_height() const {
    // The height the window's box gives the menu bar, known before the window
    // is first shown, so the first frame already has the page at its size.
    int minimum = 0, natural = 0;
    menu_bar_->get_preferred_height(minimum, natural);
    return natural;
}

void MainWindow::place(const WindowGeometry& stored) {
    const auto place = placed(stored, get_display());
    const int width = static_cast<int>(place.width);
    const int height = static_cast<int>(place.height);
    // On Wayland the compositor places the window; the record keeps the
    // place it had.
    stored_left_ = stored.left;
    stored_top_ = stored.top;
    if (windows_have_a_place(get_display()))
        move(static_cast<int>(place.x), static_cast<int>(place.y));
    resize(width, height + menu_bar_height());
    last_width_ = width;
    last_height_ = height;
    placed_ = true;
}

bool MainWindow::covers_its_monitor(const GdkEventConfigure& event) const {
    // Full screen is not a size the user chose: the window comes back at its
    // own size afterwards, and that is the size to keep. The window manager's
    // word on full screen may come just after the new size, so a window that
    // covers its whole monitor counts as full screen too.
    GdkWindow* window = gtk_widget_get_window(const_cast<GtkWidget*>(GTK_WIDGET(gobj())));
    if (window == nullptr) return false;
    if (gdk_window_get_state(window) & GDK_WINDOW_STATE_FULLSCREEN) return true;
    GdkRectangle monitor{};
    gdk_monitor_get_geometry(
        gdk_display_get_monitor_at_window(gdk_window_get_display(window), window), &monitor);
    return event.x == monitor.x && event.y == monitor.y && event.width == monitor.width &&
           event.height == monitor.height;
}

bool MainWindow::on_configure_event(GdkEventConfigure* event) {
    const bool handled = DocumentWindow::on_configure_event(event);
    if (!placed_ || covers_its_monitor(*event)) return handled;
    int width = 0, height = 0;
    get_size(width, height);
    height -= menu_bar_height();
    if (width == last_width_ && height == last_height_) return handled;  // moved, not resized
    last_width_ = width;
    last_height_ = height;
    if (!windows_have_a_place(get_display())) {
        resized_.emit({stored_left_, stored_top_, width, height});
        return handled;
    }
    int left = 0, top = 0;
    get_position(left, top);
    resized_.emit({left, top, width, height});
    return handled;
}

}  // namespace vantor
