/*
 * Shows a picture as an icon that stays sharp at any display scale. The picture's longer side is
 * scaled to size times the display's scale factor, and the surface made from it carries that
 * factor back.
 */
#include "icon_view.h"

#include <gdkmm/general.h>

#include <algorithm>

namespace vantor {

Glib::RefPtr<Gdk::Pixbuf> pixbuf_of(GdkPixbuf* picture) {
    if (picture == nullptr) return {};
    // The true asks the wrapper to take its own reference, so the caller keeps the one it holds.
    return Glib::wrap(picture, true);
}

void show_icon(Gtk::Image& image, const Glib::RefPtr<Gdk::Pixbuf>& picture, int size) {
    if (!picture) {
        image.clear();
        return;
    }
    const int scale = std::max(1, image.get_scale_factor());
    const int width = picture->get_width(), height = picture->get_height();
    const int longer = std::max(width, height);
    const int pixels = size * scale;
    auto shown = picture;
    // For example, a 64×32 picture at size 48 and scale 2 gives pixels 96 and is scaled to 96×48.
    // A picture already 96 on its longer side is used as it is.
    if (longer != pixels)
        shown = picture->scale_simple(std::max(1, width * pixels / longer),
                                      std::max(1, height * pixels / longer), Gdk::INTERP_BILINEAR);
    image.set(Gdk::Cairo::create_surface_from_pixbuf(shown, scale));
    image.set_size_request(size, size);
}

}  // namespace vantor
