// The bar under the menus that says, for as long as it lasts, what the page
// captures of the user's devices ("meet.example.org is using your camera and
// microphone", "... is sharing your screen"), with a button that stops it
// all: the page's tracks end. It is there while anything is captured (paused
// too) and hidden otherwise; it has no close button, since what is captured
// must stay in sight. Screen readers read the words as the bar's name and the
// button as "Stop"; Alt+S presses it.
#pragma once

#include <gtkmm/infobar.h>
#include <gtkmm/label.h>

#include <string>

#include "web/web_view.h"

namespace vantor {

class CaptureBar : public Gtk::InfoBar {
  public:
    // Follows the view's capture; the view outlives the bar. Showing the
    // window's widgets does not show it.
    explicit CaptureBar(WebView& view);

    // The words on show; empty while the bar is hidden.
    const std::string& notice() const { return notice_; }

  protected:
    void on_response(int response) override;

  private:
    void on_capture_changed(const Capture& capture);

    WebView& view_;
    Gtk::Label text_;
    std::string notice_;
};

}  // namespace vantor
