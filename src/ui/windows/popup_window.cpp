#include "windows/popup_window.h"

#include <glibmm/main.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>

namespace vantor {

namespace {

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

}  // namespace

PopupWindow::PopupWindow(WindowHost& host, WebSession& session, WebView& opener)
    : host_(host),
      view_(session.related_view(opener)),
      permissions_(*view_, session.permission_policy()),
      navigation_(
          *view_, session, [this](const std::string& uri) { host_.open_outside(uri); },
          [this](const std::string& uri) { open(host_, *view_, uri); }) {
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
    content_.pack_start(navigation_bars_, Gtk::PACK_SHRINK);
    content_.pack_start(permission_bar_, Gtk::PACK_SHRINK);
    navigation_bars_.show();
    view_->set_create_handler(
        [this](WebView& from, bool gesture) { return host_.popup_for(from, gesture); });
    view_->signal_ready_to_show().connect(sigc::mem_fun(*this, &PopupWindow::on_ready_to_show));
    view_->signal_close().connect([this] { close(); });
    view_->signal_download_started().connect(
        sigc::mem_fun(*this, &PopupWindow::on_download_started));
    view_->signal_title_changed().connect([this](const std::string& title) { set_title(title); });
}

PopupWindow::~PopupWindow() = default;

void PopupWindow::open(WindowHost& host, WebView& opener, const std::string& uri) {
    WebView* popup = host.popup_for(opener, true);
    if (popup == nullptr) return;
    popup->load_uri(uri);
    // The engine tells a window it made itself when to show; this one the
    // program made, and it shows with its page on the way.
    popup->signal_ready_to_show().emit();
}

void PopupWindow::on_download_started() {
    if (view_->has_shown_page()) return;
    only_downloads_ = true;
    // Not inside the engine's signal: the view goes with the window.
    Glib::signal_idle().connect_once(sigc::track_obj(
        [this] {
            if (get_visible()) hide();
        },
        *this));
}

void PopupWindow::on_ready_to_show() {
    if (only_downloads_) {
        // Shown only to go at once, as the window goes when it hides.
        show();
        hide();
        return;
    }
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
