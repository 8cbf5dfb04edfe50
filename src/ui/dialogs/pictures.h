// The program's two pictures, the message box's icon (vntr064) and the About
// window's picture (vntr152), each made of one image per display scale (1, 2, 3),
// read from the image files installed beside the program on first use and
// kept for the whole run.
#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/drawingarea.h>

#include <array>
#include <memory>
#include <string>

namespace vantor {

// One picture at display scales 1, 2 and 3.
struct Picture {
    std::array<Glib::RefPtr<Gdk::Pixbuf>, 3> scales;

    // The image drawn at a scale factor: its own, else the nearest one there is.
    Glib::RefPtr<Gdk::Pixbuf> for_scale(int scale) const;
};
using PictureRef = std::shared_ptr<const Picture>;

class Pictures {
  public:
    explicit Pictures(std::string folder) : folder_(std::move(folder)) {}

    // Empty when none of the picture's files can be read; the next call tries again.
    PictureRef message_icon() { return get(message_icon_, "vntr064"); }
    PictureRef about_picture() { return get(about_picture_, "vntr152"); }

    // How many times image files were read, all pictures together.
    int loads() const { return loads_; }

  private:
    PictureRef get(PictureRef& slot, const std::string& name);

    std::string folder_;
    PictureRef message_icon_;
    PictureRef about_picture_;
    int loads_ = 0;
};

// Draws a picture centred in its area, sharp at the screen's scale factor.
class PictureView : public Gtk::DrawingArea {
  public:
    explicit PictureView(PictureRef picture) : picture_(std::move(picture)) {}
    const PictureRef& picture() const { return picture_; }

  protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

  private:
    PictureRef picture_;
};

}  // namespace vantor
