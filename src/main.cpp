// Vantor: one web address in a window of its own.
#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/app.h"

int main(int /*argc*/, char** argv) {
    // Under a file-size limit (ulimit -f) a write past it would end the program
    // with SIGXFSZ, and the settings held in memory with it. Ignored, the write
    // fails with EFBIG instead, which the preferences writer reports like a
    // full disk. Set first, so the web engine's child processes inherit it.
    std::signal(SIGXFSZ, SIG_IGN);

    // The program takes no arguments: what it shows comes from its launch name
    // and its preferences file.
    auto app = vantor::App::create(vantor::Platform::from_system(argv[0]));

    // A logout or a kill asks politely first: quit the ordinary way, so the
    // preferences are written as at every quit.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        g_unix_signal_add(
            signal,
            [](gpointer data) {
                static_cast<vantor::App*>(data)->quit();
                return gboolean(G_SOURCE_REMOVE);
            },
            app.get());
    }
    const int status = app->run();
    // Everything that must outlast the program is on disk once run() returns:
    // the preferences are written as it ends, and the web data belongs to
    // WebKit's network process, which writes it as it ends too. Taking the
    // windows and the web engine apart first would only keep the user waiting
    // (WebKit, for one, waits for its frame timer to wake), so the program
    // ends here and leaves that to the system.
    std::fflush(nullptr);
    std::_Exit(status);
}
