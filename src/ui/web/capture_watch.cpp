#include "web/capture_watch.h"

#include <sigc++/adaptors/track_obj.h>

namespace vantor {

void CaptureWatch::follow(WebView& view) {
    view.signal_capture_changed().connect(sigc::track_obj(
        [this, &view](const Capture& capture) { on_view_capture(&view, capture); }, *this));
}

Capture CaptureWatch::now() const {
    return now_;
}

void CaptureWatch::on_view_capture(const WebView* view, const Capture& capture) {
    // A view that captures nothing is forgotten: that is also the last thing
    // a view that goes says, so nothing is kept of views that are gone.
    if (capture.any()) {
        capturing_[view] = capture;
    } else {
        capturing_.erase(view);
    }
    Capture together;
    for (const auto& [each, held] : capturing_)
        together = together.with(held);
    if (together == now_) return;
    now_ = together;
    changed_.emit(now_);
}

}  // namespace vantor
