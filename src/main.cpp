// Vantor: one web address in a window of its own.
#include <glib-unix.h>

#include <csignal>

#include "app/app.h"

int main(int /*argc*/, char** argv) {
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
    return app->run();
}
