/*
 * Stacks the three bars top to bottom, the other site first. PACK_SHRINK gives each bar only its
 * own height.
 */
#include "windows/navigation_bars.h"

namespace vantor {

NavigationBars::NavigationBars(NavigationPolicy& policy, Gtk::Widget& page)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      other_site_(policy, page),
      left_link_(policy, page),
      open_with_(policy, page) {
    set_name("navigation-bars");
    pack_start(other_site_, Gtk::PACK_SHRINK);
    pack_start(left_link_, Gtk::PACK_SHRINK);
    pack_start(open_with_, Gtk::PACK_SHRINK);
}

}  // namespace vantor
