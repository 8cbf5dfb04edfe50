// The windows of one web app for as long as they are on screen. A kept window
// belongs to the application from the moment it is kept; once it hides it is
// destroyed (after its hide signal has returned, never inside it), and a slot
// that named it is emptied then, so the next use builds a new one. When the
// last kept window hides, signal_emptied() says so.
#pragma once

#include <gtkmm/application.h>
#include <gtkmm/window.h>
#include <sigc++/signal.h>
#include <sigc++/trackable.h>

#include <functional>
#include <memory>
#include <vector>

namespace vantor {

class ShownWindows : public sigc::trackable {
  public:
    // prepare is done to every window as it is kept, before it is first shown.
    explicit ShownWindows(Gtk::Application& application,
                          std::function<void(Gtk::Window&)> prepare = {})
        : application_(application), prepare_(std::move(prepare)) {}
    // Destroys the windows still kept, without treating them as closed.
    ~ShownWindows();
    ShownWindows(const ShownWindows&) = delete;
    ShownWindows& operator=(const ShownWindows&) = delete;

    // Keeps one of many windows of its kind (pop-ups) until it hides.
    template <typename W>
    W& keep(std::unique_ptr<W> window) {
        W& kept = *window;
        keep_window(std::move(window), {});
        return kept;
    }

    // Keeps the one window of its kind; slot names it until it hides.
    template <typename W>
    W& keep(std::unique_ptr<W> window, W*& slot) {
        slot = window.get();
        keep_window(std::move(window), [&slot] { slot = nullptr; });
        return *slot;
    }

    // Whether the window is kept here and on screen.
    bool holds(const Gtk::Window& window) const;
    bool empty() const { return shown_.empty(); }
    // The last window kept here hid.
    sigc::signal<void()>& signal_emptied() { return emptied_; }

  private:
    void keep_window(std::unique_ptr<Gtk::Window> window, std::function<void()> on_hidden);

    struct Kept {
        std::unique_ptr<Gtk::Window> window;
        sigc::connection hidden;
    };

    Gtk::Application& application_;
    std::function<void(Gtk::Window&)> prepare_;
    std::vector<Kept> shown_;
    std::vector<std::unique_ptr<Gtk::Window>> closed_;  // until their hide signal has returned
    sigc::signal<void()> emptied_;
};

}  // namespace vantor
