/*
 * Reads and writes the preferences file. A missing file is created holding only the header. Any
 * other read failure blocks every write until a later read succeeds, so a file that exists but
 * could not be read is not overwritten.
 */
#include "settings/prefs_store.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <memory>

#include "settings/pref_lines.h"

namespace vantor {

namespace {

struct GFreeDeleter {
    void operator()(gchar* p) const { g_free(p); }
};
struct GErrorDeleter {
    void operator()(GError* e) const { g_error_free(e); }
};

constexpr int kPrivateFile = 0600;
constexpr int kPrivateFolder = 0700;

// Missing parent folders are created with mode 0700. G_FILE_SET_CONTENTS_CONSISTENT writes a
// temporary file and renames it over the target with mode 0600, so a failed write leaves the old
// file whole.
bool replace_file(const std::string& path, const std::string& text) {
    std::unique_ptr<gchar, GFreeDeleter> folder(g_path_get_dirname(path.c_str()));
    if (g_mkdir_with_parents(folder.get(), kPrivateFolder) != 0) return false;
    return g_file_set_contents_full(path.c_str(), text.data(), static_cast<gssize>(text.size()),
                                    G_FILE_SET_CONTENTS_CONSISTENT, kPrivateFile, nullptr);
}

}  // namespace

PrefsStore::ReadResult PrefsStore::read() {
    gchar* contents = nullptr;
    gsize length = 0;
    GError* raw_error = nullptr;
    if (g_file_get_contents(path_.c_str(), &contents, &length, &raw_error)) {
        std::unique_ptr<gchar, GFreeDeleter> owned(contents);
        // A successful read lifts the block a failed one set.
        unreadable_ = false;
        return {std::string(contents, length), true};
    }
    std::unique_ptr<GError, GErrorDeleter> error(raw_error);
    const std::string header = std::string(kPrefsHeader) + "\n";
    // For a missing file the header text is returned and written at once; the flag tells whether
    // that write succeeded.
    if (g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT)) {
        unreadable_ = false;
        return {header, replace_file(path_, header)};
    }
    // Any other error, such as permissions or I/O, gives the header text in memory but marks the
    // file unreadable.
    unreadable_ = true;
    return {header, false};
}

bool PrefsStore::write(const std::string& text) {
    // Refuses while the last read failed, so the header-only text cannot replace a file that could
    // not be read.
    if (unreadable_) return false;
    return replace_file(path_, text);
}

}  // namespace vantor
