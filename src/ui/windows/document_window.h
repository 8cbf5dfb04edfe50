// The kind of window that shows a page: the main window and the windows pages
// open. Close Window closes the frontmost of these and never a dialog.
#pragma once

#include <gtkmm/applicationwindow.h>

namespace vantor {

class DocumentWindow : public Gtk::ApplicationWindow {
  protected:
    DocumentWindow() = default;
};

}  // namespace vantor
