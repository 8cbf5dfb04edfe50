// The settings of one launch name that go beyond its preferences file (the
// sites kept in its window, how it presents itself, the certificates it
// trusts, running in the background, ...): one key file per launch name, one
// group per concern, which the program, vantor-webapp and the Web Apps
// window read and write through this class alone.
//
// The file is read whole and written atomically, private to the user. A
// change touches the line of its key alone: every other line (groups and keys
// of others, comments, blank lines) is written back byte for byte. A file that is there
// but cannot be read (not a regular file, far too large, not a key file)
// reads as no settings at all and is never written over: write() refuses
// until it reads again as a key file or is gone, so nothing it held is lost
// without a word.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glib_ptr.h"

namespace vantor {

class SettingsFile {
  public:
    explicit SettingsFile(std::string path);
    SettingsFile(SettingsFile&&) noexcept = default;
    SettingsFile& operator=(SettingsFile&&) noexcept = default;

    const std::string& path() const { return path_; }

    enum class State { Missing, Read, Damaged };
    // Reads the file again, forgetting changes not written.
    State read();
    State state() const { return state_; }
    // Why the file could not be read; empty unless Damaged.
    const std::string& problem() const { return problem_; }

    // Values of a group's keys. A missing key, or one whose value is not of
    // the kind asked for, gives the fallback (nullopt, an empty list).
    std::optional<std::string> text(std::string_view group, std::string_view key) const;
    std::vector<std::string> list(std::string_view group, std::string_view key) const;
    std::optional<bool> flag(std::string_view group, std::string_view key) const;
    // The keys of a group, in the file's order.
    std::vector<std::string> keys(std::string_view group) const;
    // The groups, in the file's order.
    std::vector<std::string> groups() const;
    // A key's value as the file holds it, escapes and all, for carrying it
    // to another file unchanged.
    std::optional<std::string> value(std::string_view group, std::string_view key) const;

    void set_text(std::string_view group, std::string_view key, std::string_view value);
    // An empty list takes the key away.
    void set_list(std::string_view group, std::string_view key,
                  const std::vector<std::string>& values);
    void set_flag(std::string_view group, std::string_view key, bool value);
    // Sets a value as value() gave it; one holding a line break is not taken.
    void set_value(std::string_view group, std::string_view key, std::string_view raw);
    void remove(std::string_view group, std::string_view key);
    // A group with nothing left in it goes too.
    void remove_group(std::string_view group);

    // Writes the file as it stands now; refuses while the file read as
    // damaged. False with the reason in error.
    bool write(std::string& error);

    // The file's text as write() would write it.
    std::string text_of_file() const;

  private:
    // The span of a group's lines: its header and the lines up to the next
    // header; nullopt when the file has no such group.
    struct Span {
        std::size_t header, end;
    };
    std::optional<Span> find_group(std::string_view group) const;
    // Sets the key's line to the value as written in the file (escaped).
    void set_raw(std::string_view group, std::string_view key, const std::string& raw);
    // Puts the lines back into the parsed form that answers the reads.
    void parse_lines();

    std::string path_;
    std::vector<std::string> lines_;  // the file's lines, without their line ends
    bool ends_in_newline_ = true;
    GKeyFilePtr keys_;
    State state_ = State::Missing;
    std::string problem_;
};

}  // namespace vantor
