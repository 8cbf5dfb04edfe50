/*
 * Reads and rewrites one preferences file while remembering, in seen_, the text and stat details
 * of the file as last read or written. read() records them, or creates a missing file that holds
 * only the header. write() compares them with a fresh stat to skip a rewrite that would change
 * nothing, and refuses outright after a read found the file unreadable.
 */
#include "preferences_store.h"

#include <glib/gstdio.h>
#include <sys/stat.h>

#include "files.h"
#include "places.h"
#include "preference_lines.h"

namespace vantor {

std::optional<PreferencesStore::Seen> PreferencesStore::look_at(const std::string& path,
                                                                std::string text) {
    GStatBuf info{};
    // Anything but a regular file gives no Seen, so write() never treats it as unchanged.
    if (g_stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return Seen{std::move(text),
                static_cast<std::uint64_t>(info.st_dev),
                static_cast<std::uint64_t>(info.st_ino),
                static_cast<std::uint64_t>(info.st_mode),
                static_cast<std::int64_t>(info.st_size),
                static_cast<std::int64_t>(info.st_mtim.tv_sec),
                static_cast<std::int64_t>(info.st_mtim.tv_nsec),
                static_cast<std::int64_t>(info.st_ctim.tv_sec),
                static_cast<std::int64_t>(info.st_ctim.tv_nsec)};
}

PreferencesStore::ReadResult PreferencesStore::read() {
    auto file = read_regular_file(path_, kLargestPreferencesFile);
    // Set on every read, so a later successful read lifts write()'s refusal.
    unreadable_ = file.outcome == FileText::Outcome::Unreadable;
    seen_.reset();
    if (file.outcome == FileText::Outcome::Read) {
        seen_ = look_at(path_, file.text);
        return {std::move(file.text), true};
    }
    const std::string header = std::string(kPrefsHeader) + "\n";
    if (file.outcome == FileText::Outcome::Missing) {
        const bool created = replace_private_file(path_, header);
        // seen_ stays empty when the header could not be written, so the next write replaces the
        // file in full.
        if (created) seen_ = look_at(path_, header);
        return {header, created};
    }
    return {header, false};
}

bool PreferencesStore::write(const std::string& text) {
    if (unreadable_) return false;
    // A file that others may read (made by hand, say) is written all the
    // same, which makes it private.
    const bool private_file = seen_ && (seen_->mode & (S_IRWXG | S_IRWXO)) == 0;
    // Skipping needs the mode to grant nothing to group or others, the same text, and a fresh stat
    // equal in device, inode, mode, size and both times; any outside change makes them differ.
    if (private_file && seen_->text == text && look_at(path_, text) == seen_) return true;
    // Cleared before writing, so a failed replacement leaves nothing for the next write to match
    // against.
    seen_.reset();
    if (!replace_private_file(path_, text)) return false;
    seen_ = look_at(path_, text);
    return true;
}

}  // namespace vantor
