/*
 * Reads and rewrites one launch name's address and password records within the preferences file's
 * lines. Every routine classes lines through line_kind: find_records takes the first record of
 * each kind, place_record overwrites one in place, and remove_record drops all of a kind.
 * split_lines, read_records, write_records and join_lines make the round trip, with read_records
 * turning a clear password into a stored record as it reads.
 */
#include "preference_lines.h"

#include "address.h"
#include "password_record.h"
#include "text.h"

namespace vantor {

namespace {

// A record line is its value, a tab, then the launch name plus one of these suffixes as key: for
// launch name "mail" the keys are "mail;" and "mail:password".
constexpr std::string_view kAddressSuffix = ";";
constexpr std::string_view kPasswordSuffix = ":password";

bool starts_with_win_tag(std::string_view text) {
    // Compared lower-cased, so "WIN:" and "Win:" also mark a window line.
    return text.size() >= 4 && lower(text.substr(0, 4)) == "win:";
}

// The key a record of this launch name carries, as reading sees it. The key is
// written as the launch name plus its suffix and read back trimmed, so the
// expected key is trimmed the same way; a launch name with blanks at its ends
// would otherwise never find its own records.
std::string expected_key(std::string_view launch, std::string_view suffix) {
    const std::string written = std::string(launch) + std::string(suffix);
    return lower(trim(written));
}

// Index of the first record of the kind, or lines.size().
std::size_t find_record(const std::vector<std::string>& lines, std::string_view launch,
                        LineKind kind) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Lines are scanned in order, so the earliest match wins, the same record that
        // find_records reads.
        if (line_kind(lines[i], launch) == kind) return i;
    }
    return lines.size();
}

}  // namespace

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        // A CR directly followed by LF is one line end; skipping the LF here keeps it from ending
        // a second, empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // The text after the last line end always becomes a line, so "a\n" gives "a" and "", and empty
    // text gives one empty line.
    lines.emplace_back(text.substr(start));
    return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        // Whitespace-only lines count as blank and are dropped too, so a list of only such lines
        // gives empty text.
        if (trim(line).empty()) continue;
        text += line;
        text += '\n';
    }
    return text;
}

LineKind line_kind(std::string_view line, std::string_view launch) {
    const auto trimmed = trim(line);
    if (trimmed.empty()) return LineKind::Blank;
    if (trimmed.front() == '#') return LineKind::Comment;
    if (starts_with_win_tag(trimmed)) return LineKind::Window;
    const auto pieces = split(trimmed, '\t');
    // A record needs a tab: its value is the first piece and its key the second, and any further
    // pieces are not looked at.
    if (pieces.size() < 2) return LineKind::Other;
    // Case and surrounding blanks do not count in the key, so " MAIL; " matches launch name
    // "mail".
    const auto key = lower(trim(pieces[1]));
    if (key == expected_key(launch, kAddressSuffix)) return LineKind::Address;
    if (key == expected_key(launch, kPasswordSuffix)) return LineKind::Password;
    return LineKind::Other;
}

FoundRecords find_records(const std::vector<std::string>& lines, std::string_view launch) {
    FoundRecords found;
    for (const auto& line : lines) {
        const auto kind = line_kind(line, launch);
        if (kind != LineKind::Address && kind != LineKind::Password) continue;
        // The value is the first tab-separated piece of the trimmed line, so a password value
        // keeps any blanks before its tab; only an address is trimmed again.
        const auto value = split(trim(line), '\t').front();
        if (kind == LineKind::Address && !found.address) {
            found.address = lower_scheme_and_host(trim(value));
        } else if (kind == LineKind::Password && !found.password) {
            found.password = std::string(value);
        }
        if (found.address && found.password) break;
    }
    return found;
}

std::string address_line(std::string_view address, std::string_view launch) {
    return std::string(trim(address)) + "\t" + std::string(launch) + std::string(kAddressSuffix);
}

std::string password_line(std::string_view stored_record, std::string_view launch) {
    return std::string(stored_record) + "\t" + std::string(launch) + std::string(kPasswordSuffix);
}

void place_record(std::vector<std::string>& lines, std::string_view launch, LineKind kind,
                  std::string line) {
    auto at = find_record(lines, launch, kind);
    // With no record of this kind yet, the first blank line is reused before the list grows.
    if (at == lines.size()) at = find_record(lines, launch, LineKind::Blank);
    if (at == lines.size()) {
        lines.push_back(std::move(line));
    } else {
        lines[at] = std::move(line);
    }
}

void remove_record(std::vector<std::string>& lines, std::string_view launch, LineKind kind) {
    std::erase_if(lines, [&](const std::string& line) { return line_kind(line, launch) == kind; });
}

void read_records(const std::vector<std::string>& lines, std::string_view launch,
                  std::string& address, std::string& password_record) {
    const auto found = find_records(lines, launch);
    if (found.address) address = *found.address;
    // An empty value leaves password_record as it was; a value that parses as a stored record is
    // kept, and any other is taken as a clear password and hashed with a new salt.
    if (found.password && !found.password->empty()) {
        password_record = parse_password_record(*found.password)
                              ? *found.password
                              : make_password_record(*found.password);
    }
}

void write_records(std::vector<std::string>& lines, std::string_view launch,
                   std::string_view address, std::string_view password_record) {
    // Compared trimmed on both sides: an address is always written trimmed, so a
    // launch name with blanks at its ends would otherwise never count as unset.
    if (trim(address) != trim(launch)) {
        place_record(lines, launch, LineKind::Address, address_line(address, launch));
    } else {
        remove_record(lines, launch, LineKind::Address);
    }
    if (!password_record.empty()) {
        place_record(lines, launch, LineKind::Password, password_line(password_record, launch));
    } else {
        remove_record(lines, launch, LineKind::Password);
    }
}

}  // namespace vantor
