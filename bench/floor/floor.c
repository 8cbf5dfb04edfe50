/* The floor: the least a program needs to show one page with WebKitGTK.
 *
 * A GTK 3 window of a given size and place holding one WebKitWebView with
 * WebKit's default context and default settings, loading the address given
 * as its first argument. Ctrl+W closes the window and ends the program.
 *
 *   floor URL [LEFT TOP WIDTH HEIGHT] [--sandbox]
 *
 * With --sandbox the default context runs its web processes in WebKit's
 * sandbox, to tell what the sandbox costs. */
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

static gboolean close_window(GtkAccelGroup* group, GObject* window, guint key, GdkModifierType mods,
                             gpointer data) {
    (void)group, (void)key, (void)mods, (void)data;
    gtk_window_close(GTK_WINDOW(window));
    return TRUE;
}

int main(int argc, char** argv) {
    int place[4] = {0, 45, 960, 640};
    gboolean sandbox = FALSE;
    const char* url = NULL;
    int numbers = 0;

    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--sandbox") == 0)
            sandbox = TRUE;
        else if (url == NULL)
            url = argv[i];
        else if (numbers < 4)
            place[numbers++] = atoi(argv[i]);
    }
    if (url == NULL) {
        g_printerr("usage: floor URL [LEFT TOP WIDTH HEIGHT] [--sandbox]\n");
        return 2;
    }

    gtk_init(&argc, &argv);
    if (sandbox) webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "floor");
    gtk_window_set_default_size(GTK_WINDOW(window), place[2], place[3]);
    gtk_window_move(GTK_WINDOW(window), place[0], place[1]);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    GtkAccelGroup* accels = gtk_accel_group_new();
    gtk_accel_group_connect(accels, GDK_KEY_w, GDK_CONTROL_MASK, 0,
                            g_cclosure_new(G_CALLBACK(close_window), NULL, NULL));
    gtk_window_add_accel_group(GTK_WINDOW(window), accels);

    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url);
    gtk_widget_grab_focus(view);
    gtk_widget_show_all(window);

    gtk_main();
    return 0;
}
