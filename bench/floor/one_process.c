/* The floor in one process: the least a program needs to show several web
 * apps from a single process, each in a window of its own with a web context
 * of its own made from its own WebKitWebsiteDataManager (data and cache
 * folders of its own), as one process serving several launch names would.
 *
 *   floor-one-process DATA_FOLDER [--sandbox] [--cache-model=document-viewer]
 *                     [--network-memory-limit=MIB] [--web-memory-limit=MIB]
 *
 * Every line read from standard input, "URL LEFT TOP WIDTH HEIGHT", opens one
 * more window that loads URL, with the folders DATA_FOLDER/<n>/data and
 * DATA_FOLDER/<n>/cache for the n-th window. Ctrl+W closes a window; the
 * program ends when its last window is closed or its input ends with no
 * window open.
 *
 * The options try what the engine offers to spend less memory:
 *   --sandbox          web content in WebKit's sandbox, as the program runs it;
 *   --cache-model=document-viewer
 *                      the smallest memory caches (a context made to show one
 *                      document) instead of the default's web browser caches;
 *   --network-memory-limit=MIB
 *                      memory pressure settings for the network processes
 *                      (webkit_website_data_manager_set_memory_pressure_settings):
 *                      MIB as their limit, the pressure thresholds at a tenth
 *                      and a fifth of it and a check every second, so that a
 *                      process is under pressure early and frees what it can;
 *   --web-memory-limit=MIB
 *                      the same for the web processes, through their
 *                      context's "memory-pressure-settings".
 * Nothing is ever killed for its memory. */
#include <gtk/gtk.h>
#include <stdlib.h>
#include <string.h>
#include <webkit2/webkit2.h>

typedef struct {
    const char* data_folder;
    gboolean sandbox;
    gboolean document_viewer;
    WebKitMemoryPressureSettings* web_pressure;
    int opened;
    int open;
} Floor;

static gboolean close_window(GtkAccelGroup* group, GObject* window, guint key, GdkModifierType mods,
                             gpointer data) {
    (void)group, (void)key, (void)mods, (void)data;
    gtk_window_close(GTK_WINDOW(window));
    return TRUE;
}

static void window_destroyed(GtkWidget* window, Floor* floor) {
    (void)window;
    if (--floor->open == 0) gtk_main_quit();
}

static WebKitWebContext* new_context(Floor* floor, int number) {
    char name[16];
    g_snprintf(name, sizeof name, "%d", number);
    char* data = g_build_filename(floor->data_folder, name, "data", NULL);
    char* cache = g_build_filename(floor->data_folder, name, "cache", NULL);
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data, "base-cache-directory", cache, NULL);
    WebKitWebContext* context =
        floor->web_pressure ? g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                           "memory-pressure-settings", floor->web_pressure, NULL)
                            : webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    g_free(data);
    g_free(cache);
    if (floor->sandbox) webkit_web_context_set_sandbox_enabled(context, TRUE);
    if (floor->document_viewer)
        webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return context;
}

static void open_window(Floor* floor, const char* url, const int place[4]) {
    WebKitWebContext* context = new_context(floor, ++floor->opened);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    /* The view holds its context; the window holds the view. */
    g_object_unref(context);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "floor");
    gtk_window_set_default_size(GTK_WINDOW(window), place[2], place[3]);
    gtk_window_move(GTK_WINDOW(window), place[0], place[1]);
    g_signal_connect(window, "destroy", G_CALLBACK(window_destroyed), floor);

    GtkAccelGroup* accels = gtk_accel_group_new();
    gtk_accel_group_connect(accels, GDK_KEY_w, GDK_CONTROL_MASK, 0,
                            g_cclosure_new(G_CALLBACK(close_window), NULL, NULL));
    gtk_window_add_accel_group(GTK_WINDOW(window), accels);
    g_object_unref(accels);

    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url);
    gtk_widget_grab_focus(view);
    gtk_widget_show_all(window);
    floor->open++;
}

static gboolean read_line(GIOChannel* input, GIOCondition condition, gpointer data) {
    Floor* floor = data;
    (void)condition;
    char* line = NULL;
    GIOStatus status = g_io_channel_read_line(input, &line, NULL, NULL, NULL);
    if (status == G_IO_STATUS_NORMAL) {
        char** fields = g_strsplit_set(g_strstrip(line), " \t", -1);
        int place[4] = {0, 45, 960, 640};
        if (fields[0] && *fields[0]) {
            for (int i = 0; i < 4 && fields[i + 1]; i++)
                place[i] = atoi(fields[i + 1]);
            open_window(floor, fields[0], place);
        }
        g_strfreev(fields);
        g_free(line);
        return TRUE;
    }
    g_free(line);
    if (status == G_IO_STATUS_AGAIN) return TRUE;
    if (floor->open == 0) gtk_main_quit();
    return FALSE;
}

/* Settings under which a process counts as under pressure from a tenth of
 * limit_mib on, checked every second, and is never killed. */
static WebKitMemoryPressureSettings* pressure_settings(guint limit_mib) {
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, limit_mib);
    webkit_memory_pressure_settings_set_conservative_threshold(settings, 0.1);
    webkit_memory_pressure_settings_set_strict_threshold(settings, 0.2);
    webkit_memory_pressure_settings_set_kill_threshold(settings, 0);
    webkit_memory_pressure_settings_set_poll_interval(settings, 1.0);
    return settings;
}

static guint number_after(const char* argument, const char* prefix) {
    return (guint)atoi(argument + strlen(prefix));
}

int main(int argc, char** argv) {
    Floor floor = {0};
    guint network_limit = 0, web_limit = 0;
    gboolean unknown = FALSE;

    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--sandbox") == 0)
            floor.sandbox = TRUE;
        else if (strcmp(argv[i], "--cache-model=document-viewer") == 0)
            floor.document_viewer = TRUE;
        else if (g_str_has_prefix(argv[i], "--network-memory-limit="))
            network_limit = number_after(argv[i], "--network-memory-limit=");
        else if (g_str_has_prefix(argv[i], "--web-memory-limit="))
            web_limit = number_after(argv[i], "--web-memory-limit=");
        else if (floor.data_folder == NULL && argv[i][0] != '-')
            floor.data_folder = argv[i];
        else
            unknown = TRUE;
    }
    if (floor.data_folder == NULL || unknown) {
        g_printerr(
            "usage: floor-one-process DATA_FOLDER [--sandbox] "
            "[--cache-model=document-viewer] [--network-memory-limit=MIB] "
            "[--web-memory-limit=MIB]\n");
        return 2;
    }

    gtk_init(&argc, &argv);
    if (network_limit > 0) {
        /* Applies to the network processes started after it: set before the
         * first data manager exists. WebKit keeps a copy. */
        WebKitMemoryPressureSettings* settings = pressure_settings(network_limit);
        webkit_website_data_manager_set_memory_pressure_settings(settings);
        webkit_memory_pressure_settings_free(settings);
    }
    if (web_limit > 0) floor.web_pressure = pressure_settings(web_limit);

    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, G_IO_IN | G_IO_HUP | G_IO_ERR, read_line, &floor);

    gtk_main();
    g_io_channel_unref(input);
    if (floor.web_pressure) webkit_memory_pressure_settings_free(floor.web_pressure);
    return 0;
}
