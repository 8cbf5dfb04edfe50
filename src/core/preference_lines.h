// The preferences file as a list of lines. Reading picks a launch name's
// records out of the list; writing puts them back in place. Every line the
// program does not own (comments, other launch names' records, anything else)
// keeps its text and its place; blank lines are the only ones a write drops.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

inline constexpr std::string_view kPrefsHeader = "# Vantor prefs";

// Splits file text into lines. CR LF, LF and a lone CR each end one line; a
// line end after the last line leaves one empty line at the end of the list.
std::vector<std::string> split_lines(std::string_view text);

// The file text for a list: every line that is not blank, each followed by LF.
std::string join_lines(const std::vector<std::string>& lines);

enum class LineKind { Blank, Comment, Window, Address, Password, Other };

// The kind of a line for the given launch name.
LineKind line_kind(std::string_view line, std::string_view launch);

// The records of a launch name as found in a list: the first of each kind.
struct FoundRecords {
    std::optional<std::string> address;   // trimmed value, scheme and host lower-cased
    std::optional<std::string> password;  // the value as it stands
};
FoundRecords find_records(const std::vector<std::string>& lines, std::string_view launch);

// Address and password record lines, as the program writes them.
std::string address_line(std::string_view address, std::string_view launch);
std::string password_line(std::string_view stored_record, std::string_view launch);

// Puts a record line of the given kind (Address or Password) into the list:
// over the launch name's first record of that kind, else over the first blank
// line, else at the end.
void place_record(std::vector<std::string>& lines, std::string_view launch, LineKind kind,
                  std::string line);

// Removes every record of the given kind that the launch name has: a later
// duplicate left behind would be the first one at the next read.
void remove_record(std::vector<std::string>& lines, std::string_view launch, LineKind kind);

// Reads the launch name's address and stored password record; each keeps its
// value when the list holds no record of its kind. A password in clear form
// becomes a new stored record at once; an empty one means no password.
void read_records(const std::vector<std::string>& lines, std::string_view launch,
                  std::string& address, std::string& password_record);

// Puts the address and the stored password record back into the list. An
// address equal to the launch name, or an empty record, means nothing is set:
// the records of that kind are removed, so no old value comes back at the next
// start.
void write_records(std::vector<std::string>& lines, std::string_view launch,
                   std::string_view address, std::string_view password_record);

}  // namespace vantor
