/*
 * Owns a web app's windows while they are on screen. keep_window hands each window to the
 * application and watches its hide signal. On hide, the window moves from shown_ to closed_ and is
 * freed on the next idle.
 */
#include "app/shown_windows.h"

#include <glibmm/main.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>

namespace vantor {

ShownWindows::~ShownWindows() {
    // Disconnected first, so windows destroyed along with shown_ run no hide handler on this
    // object.
    for (auto& kept : shown_)
        kept.hidden.disconnect();
}

bool ShownWindows::holds(const Gtk::Window& window) const {
    return std::any_of(shown_.begin(), shown_.end(),
                       [&window](const Kept& each) { return each.window.get() == &window; });
}

void ShownWindows::keep_window(std::unique_ptr<Gtk::Window> window,
                               std::function<void()> on_hidden) {
    Gtk::Window* kept = window.get();
    if (prepare_) prepare_(*kept);
    application_.add_window(*kept);
    auto hidden = kept->signal_hide().connect([this, kept, on_hidden = std::move(on_hidden)] {
        const auto found = std::find_if(shown_.begin(), shown_.end(), [kept](const Kept& each) {
            return each.window.get() == kept;
        });
        // A window hiding again after it was moved out matches nothing, so nothing happens.
        if (found == shown_.end()) return;
        // Gone for the user; the object goes once its signal has returned.
        closed_.push_back(std::move(found->window));
        shown_.erase(found);
        if (on_hidden) on_hidden();
        // track_obj drops this idle callback if the object is destroyed first.
        Glib::signal_idle().connect_once(sigc::track_obj([this] { closed_.clear(); }, *this));
        if (shown_.empty()) emptied_.emit();
    });
    shown_.push_back({std::move(window), hidden});
}

}  // namespace vantor
