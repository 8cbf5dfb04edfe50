/*
 * A window for a page opened by another page, built around a web view related to the opener. It
 * stays hidden until the page is ready, then takes the size the page asked for. Pop-ups from it go
 * back to App::open_popup, a close request from the page closes it, and its title follows the
 * page.
 */
#include "browser/popup_window.h"

#include "app/app.h"

namespace vantor {

namespace {

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

}  // namespace

PopupWindow::PopupWindow(App& app, WebView& opener)
    : app_(app), view_(WebView::related_to(opener)) {
    set_default_size(kDefaultWidth, kDefaultHeight);
    add(view_->widget());
    view_->widget().show();
    view_->set_create_handler(
        [this](WebView& from, bool gesture) { return app_.open_popup(from, gesture); });
    view_->signal_ready_to_show().connect(sigc::mem_fun(*this, &PopupWindow::on_ready_to_show));
    view_->signal_close().connect([this] { close(); });
    view_->signal_title_changed().connect([this](const std::string& title) { set_title(title); });
}

PopupWindow::~PopupWindow() = default;

void PopupWindow::on_ready_to_show() {
    // The page may have asked for a size (window.open's features).
    WebKitWindowProperties* properties = webkit_web_view_get_window_properties(view_->get());
    GdkRectangle geometry{};
    webkit_window_properties_get_geometry(properties, &geometry);
    // A zero width or height means no size was asked for, so the 800x600 default stands.
    if (geometry.width > 0 && geometry.height > 0) resize(geometry.width, geometry.height);
    present();
    view_->widget().grab_focus();
}

}  // namespace vantor
