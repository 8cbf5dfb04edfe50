// Small files of the user's own, read and written the one way both programs
// share: read whole only when they are what they should be (a regular file
// of bounded size, never a folder, a device or a FIFO that could hold the
// program up), and replaced atomically, so that a crash or a full disk always
// leaves the old file or the new one whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantor {

// Readable and writable by the user alone.
inline constexpr int kPrivateFileMode = 0600;
inline constexpr int kPrivateFolderMode = 0700;
// Read by the desktop too (desktop entries, icons).
inline constexpr int kSharedFileMode = 0644;

struct FileText {
    enum class Outcome { Read, Missing, Unreadable } outcome = Outcome::Missing;
    std::string text;   // the bytes, when read
    std::string error;  // why it could not be read, for a message
};

// The path of name in folder.
std::string path_in(const std::string& folder, std::string_view name);

// Whether anything has this name: a file, a folder, a link (even one that
// leads nowhere).
bool path_exists(const std::string& path);

// Reads a regular file of at most `largest` bytes whole. Anything else under
// the name (a folder, a FIFO, a device, a larger file, a file the user may
// not read) is Unreadable; no file at all is Missing.
FileText read_regular_file(const std::string& path, std::size_t largest);

// Makes the folder and its missing parents, private to the user. True when
// it is there afterwards.
bool make_private_folder(const std::string& path);

// Makes the folder as make_private_folder() does, and makes one of the
// user's that is there already private when others may enter it (made by
// another program, or under a wider umask). True when it is a private folder
// afterwards.
bool keep_folder_private(const std::string& path);

// Writes the bytes in place of the file atomically (a temporary file in the
// same folder, flushed, then renamed over it), with the mode given; the
// folder must exist. False with the reason in error (when given) otherwise.
bool write_file_atomically(const std::string& path, std::string_view bytes, int mode,
                           std::string* error = nullptr);

// Replaces the file atomically, mode 0600, making its folder (0700) when
// missing. False when it could not be written.
bool replace_private_file(const std::string& path, std::string_view text);

}  // namespace vantor
