/*
 * Mirrors the policy's other_site(). The bar starts hidden and is synced once in the constructor.
 * After that, each change either fills the host, security icon and text and shows the bar, or
 * hides the bar and hands the keyboard back to the page if the bar had it. The Back button calls
 * back_to_app().
 */
#include "windows/other_site_bar.h"

#include <glibmm/markup.h>
#include <gtkmm/window.h>

namespace vantor {

namespace {

constexpr int kBack = 1;

// The host with the part that is its site in bold.
std::string host_markup(const NavigationPolicy::OtherSite& page) {
    const auto& host = page.host;
    // An empty site, or a host not ending with it, gives the whole host unbolded. For
    // "accounts.example.com" with site "example.com", rest is "accounts.". Each part is escaped on
    // its own, so markup characters in the host show as text.
    if (page.site.empty() || !host.ends_with(page.site)) return Glib::Markup::escape_text(host);
    const auto rest = host.substr(0, host.size() - page.site.size());
    return Glib::Markup::escape_text(rest) + "<b>" + Glib::Markup::escape_text(page.site) + "</b>";
}

}  // namespace

OtherSiteBar::OtherSiteBar(NavigationPolicy& policy, Gtk::Widget& page)
    : policy_(policy), page_(page) {
    set_name("other-site-bar");
    set_message_type(Gtk::MESSAGE_OTHER);
    host_.set_name("other-site-host");
    host_.set_selectable(true);
    host_.set_can_focus(false);
    host_.set_ellipsize(Pango::ELLIPSIZE_START);
    security_.set_name("other-site-security");
    security_.get_style_context()->add_class("dim-label");
    row_.pack_start(security_icon_, Gtk::PACK_SHRINK);
    row_.pack_start(host_, Gtk::PACK_SHRINK);
    row_.pack_start(security_, Gtk::PACK_SHRINK);
    dynamic_cast<Gtk::Container*>(get_content_area())->add(row_);
    row_.show_all();
    // The app's name is shown as it is: an "_" in it marks no mnemonic.
    auto* back = add_button("", kBack);
    // The label is set only after underlines are switched off, so an "_" in the app's name shows
    // as it is.
    back->set_use_underline(false);
    back->set_label("Back to " + policy_.app_name());
    back->set_name("back-to-app");
    // no_show_all keeps the window's show_all() from showing the bar while there is no other site.
    set_no_show_all(true);
    hide();
    policy_.signal_other_site_changed().connect(
        sigc::mem_fun(*this, &OtherSiteBar::on_other_site_changed));
    // Syncs with a page that may already be on another site when the bar is made.
    on_other_site_changed();
}

std::string OtherSiteBar::host() const {
    return get_visible() ? std::string(host_.get_text()) : std::string();
}

void OtherSiteBar::on_other_site_changed() {
    const auto& page = policy_.other_site();
    if (!page) {
        auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
        Gtk::Widget* focus = window != nullptr ? window->get_focus() : nullptr;
        // Whether the focus is in the bar is checked before hide(), and the page takes the focus
        // only in that case.
        const bool focus_in_bar = focus != nullptr && focus->is_ancestor(*this);
        hide();
        if (focus_in_bar) page_.grab_focus();
        return;
    }
    host_.set_markup(host_markup(*page));
    security_icon_.set_from_icon_name(
        page->secure ? "channel-secure-symbolic" : "channel-insecure-symbolic",
        Gtk::ICON_SIZE_MENU);
    security_.set_text(page->secure ? "Secure connection" : "Not secure");
    get_accessible()->set_name("Page of another site: " + page->host);
    show();
}

void OtherSiteBar::on_response(int response) {
    // Only the Back button acts; other responses just get the InfoBar's default handling.
    Gtk::InfoBar::on_response(response);
    if (response == kBack) policy_.back_to_app();
}

}  // namespace vantor
