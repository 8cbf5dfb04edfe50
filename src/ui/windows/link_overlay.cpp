#include "windows/link_overlay.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

namespace vantor {

namespace {

// A box in the colours of the page's surroundings, with the corner towards
// the page rounded, as browsers draw theirs.
constexpr const char* kStyle = R"css(
label#link-preview {
    background-color: @theme_base_color;
    color: @theme_text_color;
    border: 1px solid @borders;
    border-left-width: 0;
    border-bottom-width: 0;
    border-top-right-radius: 4px;
    padding: 2px 8px;
    font-size: smaller;
}
)css";

// Long addresses are cut in the middle, keeping the host and the file name.
constexpr int kMaxWidthChars = 90;

}  // namespace

LinkOverlay::LinkOverlay(WebView& view) : view_(view) {
    add(view_.widget());
    link_label_.set_name("link-preview");
    link_label_.set_halign(Gtk::ALIGN_START);
    link_label_.set_valign(Gtk::ALIGN_END);
    link_label_.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
    link_label_.set_max_width_chars(kMaxWidthChars);
    link_label_.set_single_line_mode(true);
    link_label_.set_no_show_all(true);
    auto css = Gtk::CssProvider::create();
    css->load_from_data(kStyle);
    link_label_.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    add_overlay(link_label_);
    // The box only shows; the pointer reaches the page through it.
    set_overlay_pass_through(link_label_, true);
    view_.signal_link_hovered().connect(sigc::mem_fun(*this, &LinkOverlay::show_link));
    // Leaving the page leaves its links too, though the page says nothing then.
    pointer_left_ = view_.widget().signal_leave_notify_event().connect([this](GdkEventCrossing*) {
        show_link("");
        return false;
    });
}

LinkOverlay::~LinkOverlay() {
    pointer_left_.disconnect();
    // The view's widget belongs to the view, which lives on.
    remove();
}

std::string LinkOverlay::shown_link() const {
    return link_label_.get_visible() ? std::string(link_label_.get_text()) : std::string();
}

void LinkOverlay::show_link(const std::string& uri) {
    if (uri.empty()) {
        link_label_.hide();
        return;
    }
    link_label_.set_text(uri);
    link_label_.show();
}

}  // namespace vantor
