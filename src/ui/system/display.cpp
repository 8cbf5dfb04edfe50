#include "system/display.h"

#include <gdk/gdk.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace vantor {

namespace {

bool ended = false;

std::function<void()>& last_words() {
    static std::function<void()> words;
    return words;
}

// What GDK logs, as a message of its own domain, right before it ends the
// process with _exit(1) on a Wayland connection that is gone: failing to
// flush, read or dispatch, or closed. (On X11 it ends the process from Xlib's
// I/O error handler and says nothing, as before.)
constexpr std::string_view kDisplayLost[] = {
    "Lost connection to Wayland compositor",
    "Error flushing display",
    "Error reading events from display",
    "dispatching to Wayland display",
};

bool says_display_lost(const GLogField* fields, gsize count) {
    const char* domain = nullptr;
    const char* message = nullptr;
    for (gsize i = 0; i < count; ++i) {
        if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0 && fields[i].length < 0)
            domain = static_cast<const char*>(fields[i].value);
        else if (std::strcmp(fields[i].key, "MESSAGE") == 0 && fields[i].length < 0)
            message = static_cast<const char*>(fields[i].value);
    }
    if (domain == nullptr || message == nullptr || std::strcmp(domain, "Gdk") != 0) return false;
    const std::string_view text(message);
    for (const auto lost : kDisplayLost) {
        if (text.find(lost) != std::string_view::npos) return true;
    }
    return false;
}

GLogWriterOutput write_log(GLogLevelFlags level, const GLogField* fields, gsize count,
                           gpointer data) {
    const auto written = g_log_writer_default(level, fields, count, data);
    if ((level & G_LOG_LEVEL_MESSAGE) == 0 || ended || !last_words() ||
        !says_display_lost(fields, count))
        return written;
    // GDK ends the process as soon as this returns; the last words come
    // first, and then the process ends as an ordinary quit would.
    ended = true;
    last_words()();
    std::fflush(nullptr);
    _exit(0);
}

}  // namespace

bool windows_have_a_place(const Glib::RefPtr<Gdk::Display>& display) {
#ifdef GDK_WINDOWING_WAYLAND
    return !(display && GDK_IS_WAYLAND_DISPLAY(display->gobj()));
#else
    (void)display;
    return true;
#endif
}

bool display_ended() {
    return ended;
}

void when_display_lost(std::function<void()> words) {
    // GLib takes one writer for the life of the process.
    static bool installed = false;
    if (!installed) {
        installed = true;
        g_log_set_writer_func(&write_log, nullptr, nullptr);
    }
    last_words() = std::move(words);
}

}  // namespace vantor
