// The links the user activates in a session's pages. A script of the
// program's own, in a script world of its own that the pages' scripts cannot
// reach, runs in every frame and reports each click (or Enter, or middle
// click) on a link that the user's real input made; a script's click is never
// reported. This is how a navigation tells a link the user followed from one
// a script followed, and a link in the page from one in a frame of another
// site, which the engine's navigation actions do not tell.
//
// A page and the pop-up windows it opens share one set of user scripts, and
// a report does not say which of their views it comes from: it belongs to the
// view that had the user's last key or button press, which a report always
// follows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gobject_ptr.h"
#include "web/engine_types.h"

namespace vantor {

class LinkActivations {
  public:
    LinkActivations() = default;
    ~LinkActivations();
    LinkActivations(const LinkActivations&) = delete;
    LinkActivations& operator=(const LinkActivations&) = delete;

    // Makes the view's pages report, and the pop-ups they open; for a view
    // that shares its opener's scripts, nothing is left to do.
    void watch(WebKitWebView* view);

    // The user pressed a key or a button in the view: whatever was reported
    // before belongs to an earlier input.
    void note_input(WebKitWebView* view);
    // The view goes away.
    void forget(WebKitWebView* view);

    struct Activation {
        bool top_frame = false;     // in the page itself
        std::string frame_origin;   // the origin of the link's frame ("null" when opaque)
        bool leaves_frame = false;  // it opens elsewhere than in its own frame
    };
    // The activation of a link to target that the user's last input in the
    // view made; it counts once.
    std::optional<Activation> take(WebKitWebView* view, const std::string& target);

  private:
    struct Report {
        const void* view;
        std::string href;
        Activation activation;
    };
    struct Channel {
        GObjectPtr<WebKitUserContentManager> scripts;
        SignalConnection received;
    };
    static void on_report(WebKitUserContentManager*, gpointer result, gpointer self);

    std::vector<Channel> channels_;
    const void* last_input_ = nullptr;
    std::optional<Report> last_report_;
};

}  // namespace vantor
