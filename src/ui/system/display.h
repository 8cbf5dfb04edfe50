// The display the windows are on, where X11 and Wayland differ for the
// program. On Wayland the compositor alone places windows: a window can
// neither be put at a place nor learn where it is, only its size is its own.
// And a compositor that goes away ends the process from inside the toolkit,
// at once and with no way back to the main loop: when_display_lost() gives
// the program that moment to write what it must keep.
#pragma once

#include <gdkmm/display.h>

#include <functional>

namespace vantor {

// Whether windows on this display have a place the program can set and read
// (X11), or the compositor alone decides it (Wayland).
bool windows_have_a_place(const Glib::RefPtr<Gdk::Display>& display);

// Calls last_words once if the toolkit loses its Wayland compositor, right
// before the process ends (with status 0 then, as an ordinary quit): it must
// not show anything nor run the main loop, only write files. An empty function stops
// the call (the application going). The toolkit says so in a log message,
// which the program's log writer (installed here once per process, passing
// every message on to GLib's own) recognises.
void when_display_lost(std::function<void()> last_words);

// Whether the display has gone: nothing can be shown or asked.
bool display_ended();

}  // namespace vantor
