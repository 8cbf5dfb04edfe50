// What the pages of one web session capture together, for whoever shows it
// outside the pages' own windows (the tray item of a web app whose window is
// hidden). It follows every view the session makes, from its first capture
// until the view goes.
#pragma once

#include <sigc++/signal.h>
#include <sigc++/trackable.h>

#include <map>

#include "web/capture.h"
#include "web/web_view.h"

namespace vantor {

class CaptureWatch : public sigc::trackable {
  public:
    // Follows the view until it goes; the view must not outlive this.
    void follow(WebView& view);

    // What the session's pages capture now, together.
    Capture now() const;
    // It changed.
    sigc::signal<void(Capture)>& signal_changed() { return changed_; }

  private:
    void on_view_capture(const WebView* view, const Capture& capture);

    // The views that capture something now.
    std::map<const WebView*, Capture> capturing_;
    Capture now_;
    sigc::signal<void(Capture)> changed_;
};

}  // namespace vantor
