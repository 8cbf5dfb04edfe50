// Reads and replaces one preferences file on disk. It knows bytes, not records:
// the rules of the lines live in preference_lines.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantor {

class PreferencesStore {
  public:
    PreferencesStore() = default;
    explicit PreferencesStore(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    struct ReadResult {
        std::string text;  // the file's bytes; the header alone for a new or missing file
        bool ok = true;    // false when the file could not be read, or not be created
    };

    // Reads the whole file. A missing file (and its folder) is created, private
    // to the user, holding the header line. Anything other than a regular file
    // of at most 64 MiB (a directory, a FIFO, a device) counts as unreadable.
    ReadResult read();

    // Replaces the file atomically (a temporary file in the same folder, then a
    // rename), mode 0600: a crash or a full disk leaves the old file whole.
    // Refuses, returning false, when the last read found a file that could not
    // be read, so a file that was never seen is never overwritten. Text equal
    // to what the file holds, while the file is still the one this store last
    // read or wrote and private to the user, is not written again: replacing
    // a file safely waits for the disk, and the last write of every quit is
    // most often of that kind.
    bool write(const std::string& text);

  private:
    // The file as this store last read or wrote it: its text, and what changes
    // when anything else replaces, rewrites or changes the file.
    struct Seen {
        std::string text;
        std::uint64_t device = 0, inode = 0, mode = 0;
        std::int64_t size = 0, modified_s = 0, modified_ns = 0, changed_s = 0, changed_ns = 0;
        bool operator==(const Seen&) const = default;
    };
    static std::optional<Seen> look_at(const std::string& path, std::string text);

    std::string path_;
    bool unreadable_ = false;
    std::optional<Seen> seen_;
};

}  // namespace vantor
