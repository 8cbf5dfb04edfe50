// The base of the program's small dialogs: a fixed-size window whose controls
// stand at given positions, with a Tab order of its own and compact controls
// that fit those positions.
#pragma once

#include <gtkmm/fixed.h>
#include <gtkmm/window.h>

#include <vector>

namespace vantor {

class FixedDialog : public Gtk::Window {
  public:
    FixedDialog(const Glib::ustring& title, int width, int height);

    // Shows the dialog in front, modal for the user: the windows of the
    // program wait while it is up. Returns at once; the dialog answers
    // through its own signal.
    void show_modal();

  protected:
    // Places a control at its position and size, in logical pixels.
    void place(Gtk::Widget& widget, int left, int top, int width, int height);

    // The order Tab walks (Shift+Tab walks back); the positions do not decide it.
    void set_tab_order(std::vector<Gtk::Widget*> order) { tab_order_ = std::move(order); }

    bool on_key_press_event(GdkEventKey* event) override;

  private:
    // A fixed layout of exactly the dialog's size. A plain one grows to fit
    // its children's natural sizes, and a wrapping label's natural height is
    // that of its narrowest wrapping, which would stretch the dialog.
    class Area : public Gtk::Fixed {
      public:
        Area(int width, int height) : width_(width), height_(height) {}

      protected:
        void get_preferred_width_vfunc(int& minimum, int& natural) const override {
            minimum = natural = width_;
        }
        void get_preferred_height_vfunc(int& minimum, int& natural) const override {
            minimum = natural = height_;
        }

      private:
        int width_, height_;
    };

    Area fixed_;
    std::vector<Gtk::Widget*> tab_order_;
};

}  // namespace vantor
