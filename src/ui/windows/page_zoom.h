// The zoom of the main window's page: moved in the browsers' steps, kept for
// the launch name in a file of its web data folder, and applied to the view
// as soon as it is made, so the first page paints at the kept zoom.
#pragma once

#include <string>

#include "web/web_view.h"

namespace vantor {

class PageZoom {
  public:
    // Reads the zoom kept in the file (none, or a damaged file, is 100 %)
    // and applies it to the view at once.
    PageZoom(WebView& view, std::string file);

    int percent() const { return percent_; }
    void zoom_in();
    void zoom_out();
    void reset();

  private:
    void change_to(int percent);

    WebView& view_;
    std::string file_;
    int percent_;
};

}  // namespace vantor
