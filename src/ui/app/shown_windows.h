// The application's windows for as long as they are on screen. A kept window
// belongs to the application from the moment it is kept; once it hides it is
// destroyed (after its hide signal has returned, never inside it), and a slot
// that named it is emptied then, so the next use builds a new one.
#pragma once

#include <gtkmm/application.h>
#include <gtkmm/window.h>
#include <sigc++/trackable.h>

#include <functional>
#include <memory>
#include <vector>

namespace vantor {

class ShownWindows : public sigc::trackable {
  public:
    explicit ShownWindows(Gtk::Application& application) : application_(application) {}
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

  private:
    void keep_window(std::unique_ptr<Gtk::Window> window, std::function<void()> on_hidden);

    struct Kept {
        std::unique_ptr<Gtk::Window> window;
        sigc::connection hidden;
    };

    Gtk::Application& application_;
    std::vector<Kept> shown_;
    std::vector<std::unique_ptr<Gtk::Window>> closed_;  // until their hide signal has returned
};

}  // namespace vantor
