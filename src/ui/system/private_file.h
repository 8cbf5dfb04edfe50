// Small files of the user's own: read whole only when they are what they
// should be (a regular file of bounded size, never a directory, a device or a
// FIFO that could block the program), and replaced atomically, readable by
// the user alone.
#pragma once

#include <cstddef>
#include <string>

namespace vantor {

enum class FileRead { Read, Missing, Unreadable };

// Reads a regular file of at most `largest` bytes whole into text. Anything
// else under the name (a directory, a FIFO, a device, a larger file, a file
// the user may not read) is Unreadable; no file at all is Missing.
FileRead read_regular_file(const std::string& path, std::size_t largest, std::string& text);

// Replaces the file atomically (a temporary file in the same folder, then a
// rename), mode 0600, creating its folder (0700) when missing: a crash or a
// full disk leaves the old file whole. False when it could not be written.
bool replace_private_file(const std::string& path, const std::string& text);

}  // namespace vantor
