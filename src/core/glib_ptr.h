// Ownership of GLib's plain C values: one deleter for each kind, so that what
// GLib hands over is freed exactly once, whichever way the code leaves. The
// GObject kinds (reference counted, with signals) are in base/gobject_ptr.h.
#pragma once

#include <glib.h>

#include <memory>

namespace vantor {

struct GFreeDeleter {
    void operator()(gpointer memory) const { g_free(memory); }
};
// Text GLib allocated (g_strdup, g_build_filename, ...).
using GText = std::unique_ptr<gchar, GFreeDeleter>;

struct GTextListDeleter {
    void operator()(gchar** list) const { g_strfreev(list); }
};
// A NULL-terminated list of texts (g_strsplit, g_key_file_get_keys, ...).
using GTextList = std::unique_ptr<gchar*, GTextListDeleter>;

struct GUriDeleter {
    void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using GUriPtr = std::unique_ptr<GUri, GUriDeleter>;

struct GKeyFileDeleter {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using GKeyFilePtr = std::unique_ptr<GKeyFile, GKeyFileDeleter>;

struct GBytesDeleter {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesDeleter>;

struct GSourceDeleter {
    void operator()(GSource* source) const {
        g_source_destroy(source);
        g_source_unref(source);
    }
};
// A source attached to a main context, taken off it when this goes.
using GSourcePtr = std::unique_ptr<GSource, GSourceDeleter>;

struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

}  // namespace vantor
