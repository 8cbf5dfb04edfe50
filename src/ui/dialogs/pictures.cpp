/*
 * Loads each picture's per-scale images once and caches them in Pictures. It picks the best image
 * for a display scale and draws it centred, at its logical size, in a PictureView.
 */
#include "dialogs/pictures.h"

#include <gdk/gdk.h>
#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>

#include <algorithm>
#include <cmath>

namespace vantor {

Glib::RefPtr<Gdk::Pixbuf> Picture::for_scale(int scale) const {
    // Scales below 1 or above 3 use the nearest of the three slots; index 0 holds the 1x image.
    const int wanted = std::clamp(scale, 1, 3) - 1;
    for (int distance = 0; distance < 3; ++distance) {
        // At each distance the larger scale is tried before the smaller: at scale 2, with only the
        // 1x and 3x images loaded, the 3x image wins.
        for (int at : {wanted + distance, wanted - distance}) {
            if (at >= 0 && at < 3 && scales[static_cast<std::size_t>(at)])
                return scales[static_cast<std::size_t>(at)];
        }
    }
    return {};
}

PictureRef Pictures::get(PictureRef& slot, const std::string& name) {
    if (slot) return slot;
    // Counts every read attempt, failed ones included, because a failed load leaves the slot
    // empty.
    ++loads_;
    auto picture = std::make_shared<Picture>();
    const std::array<std::string, 3> files = {name + ".png", name + "@2x.png", name + "@3x.png"};
    bool any = false;
    for (std::size_t i = 0; i < files.size(); ++i) {
        try {
            picture->scales[i] =
                Gdk::Pixbuf::create_from_file(Glib::build_filename(folder_, files[i]));
            any = true;
        } catch (const Glib::Error&) {
            // A missing or broken file: the other scales stand in for it.
        }
    }
    if (!any) return {};
    slot = std::move(picture);
    return slot;
}

bool PictureView::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    if (!picture_) return false;
    const int scale = get_scale_factor();
    const auto pixbuf = picture_->for_scale(scale);
    if (!pixbuf) return false;
    // The image's own scale: a 2x image drawn at scale 2 maps one pixel to one.
    int image_scale = 1;
    // Finds which slot the chosen image came from. At scale 3, with only a 2x image loaded, that
    // image is drawn at scale 2, at its logical size.
    for (int i = 0; i < 3; ++i) {
        if (picture_->scales[static_cast<std::size_t>(i)] == pixbuf) image_scale = i + 1;
    }
    cairo_surface_t* surface =
        gdk_cairo_surface_create_from_pixbuf(pixbuf->gobj(), image_scale, get_window()->gobj());
    const double width = static_cast<double>(pixbuf->get_width()) / image_scale;
    const double height = static_cast<double>(pixbuf->get_height()) / image_scale;
    // Whole logical pixels, so the image is not smeared across pixel edges.
    cairo_set_source_surface(cr->cobj(), surface, std::floor((get_allocated_width() - width) / 2),
                             std::floor((get_allocated_height() - height) / 2));
    cairo_paint(cr->cobj());
    cairo_surface_destroy(surface);
    return true;
}

}  // namespace vantor
