// An icon shown at a size in logical pixels, sharp at any display scale: the
// picture is scaled to the screen's pixels and drawn with the display's scale.
#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/image.h>

namespace vantor {

// The picture in a PNG's bytes; null when they are none.
Glib::RefPtr<Gdk::Pixbuf> pixbuf_of(GdkPixbuf* picture);

// Shows picture in image, size logical pixels a side (its longer side, for a
// picture that is not square).
void show_icon(Gtk::Image& image, const Glib::RefPtr<Gdk::Pixbuf>& picture, int size);

}  // namespace vantor
