#include "windows/popup_window.h"

#include <algorithm>

namespace vantor {

namespace {

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

}  // namespace

PopupWindow::PopupWindow(WindowHost& host, WebSession& session, WebView& opener)
    : host_(host),
      view_(session.related_view(opener)),
      permissions_(*view_, session.permission_policy()) {
    set_name("popup-window");
    // Where the window of the asking page stands now: the pop-up opens over it.
    if (auto* window = dynamic_cast<Gtk::Window*>(opener.widget().get_toplevel());
        window != nullptr && window->get_visible()) {
        window->get_position(opener_area_.x, opener_area_.y);
        window->get_size(opener_area_.width, opener_area_.height);
    }
    set_default_size(kDefaultWidth, kDefaultHeight);
    view_->widget().set_vexpand(true);
    content_.pack_end(view_->widget(), Gtk::PACK_EXPAND_WIDGET);
    add(content_);
    content_.show_all();
    content_.pack_start(capture_bar_, Gtk::PACK_SHRINK);
    content_.pack_start(permission_bar_, Gtk::PACK_SHRINK);
    view_->set_create_handler(
        [this](WebView& from, bool gesture) { return host_.popup_for(from, gesture); });
    view_->signal_ready_to_show().connect(sigc::mem_fun(*this, &PopupWindow::on_ready_to_show));
    view_->signal_close().connect([this] { close(); });
    view_->signal_title_changed().connect([this](const std::string& title) { set_title(title); });
}

PopupWindow::~PopupWindow() = default;

void PopupWindow::on_ready_to_show() {
    // The page may have asked for a size (window.open's features); without
    // one the window takes the default size. It opens over the window whose
    // page asked for it, as browsers place their pop-ups.
    int width = kDefaultWidth, height = kDefaultHeight;
    if (const auto asked = view_->requested_geometry()) {
        width = asked->get_width();
        height = asked->get_height();
        resize(width, height);
    }
    if (opener_area_.width > 0) {
        move(opener_area_.x + std::max(0, (opener_area_.width - width) / 2),
             opener_area_.y + std::max(0, (opener_area_.height - height) / 2));
    }
    present();
    view_->widget().grab_focus();
}

}  // namespace vantor
