// The downloads of the window's session while they run: one thin row each
// along the bottom of the window, below the page (never over it), from before
// its first byte, with the file name, how far it has come (the bytes so far
// when its size is unknown, or more than the disk has free) and a button to
// cancel it. Hidden while nothing downloads.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/separator.h>

#include <map>
#include <memory>

#include "web/downloads.h"

namespace vantor {

class DownloadBar : public Gtk::Box {
  public:
    // Shows the downloads of downloads, which outlives this.
    explicit DownloadBar(Downloads& downloads);
    ~DownloadBar() override;

  private:
    struct Row;
    void update();

    Downloads& downloads_;
    Gtk::Separator separator_{Gtk::ORIENTATION_HORIZONTAL};
    std::map<Downloads::Id, std::unique_ptr<Row>> rows_;
    sigc::connection changed_;
};

}  // namespace vantor
