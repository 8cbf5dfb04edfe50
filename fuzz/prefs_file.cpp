// Guards the preferences file's read and write (one start and quit of the
// program) over arbitrary file text. The input's first line is the launch
// name, the rest is the file. Checks: no crash and no undefined behaviour;
// every line that is neither blank nor one of the launch name's records comes
// out byte for byte and in its order; the values read are the kind the
// program keeps (a stored password record or nothing, an address without line
// breaks or tabs, four window numbers); and a second start and quit on the
// written text writes the same bytes again. The one exception is a window
// side stored with a fraction just above 200 (200.99): it is kept, since it is
// above 200, and cut to 200 as every fraction is; the next start repairs that
// 200 to the default size, and from then on the file stays as it is.
//
// A password in clear form becomes a stored record with 100000 PBKDF2
// iterations at every read, which would make the fuzzer spend nearly all its
// time hashing. So before the read, a clear value in the launch name's first
// password record is replaced by a fixed stored record; the clear path itself
// is checked once, at start-up. Nothing here calls password_matches with a
// count read from the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "password_record.h"
#include "preference_lines.h"
#include "text.h"
#include "window_record.h"

namespace vantor {
namespace {

constexpr std::string_view kStoredRecord =
    "pbkdf2-sha256$100000$8f3c2a91d04e6b7715aa0c93e2f1d846$"
    "4dd12d73d19cbf3fb7473891f89945069408de64e42e217e0ceaed6e2daafb88";

using Lines = std::vector<std::string>;

// What a start reads and a quit writes.
struct Run {
    std::string address;
    std::string password_record;
    WindowGeometry window;
    std::string written;
};

// The reading at start-up, then the writing at quit, with nothing changed in
// between.
Run start_and_quit(Lines lines, std::string_view launch) {
    Run run{std::string(launch), {}, {}, {}};
    read_records(lines, launch, run.address, run.password_record);
    run.window = read_window_record(lines);
    write_records(lines, launch, run.address, run.password_record);
    write_window_record(lines, run.window);
    run.written = join_lines(lines);
    return run;
}

bool is_blank(std::string_view line) {
    return trim(line).empty();
}

bool is_window_tag(std::string_view line) {
    return line.size() >= 4 && lower(line.substr(0, 4)) == "win:";
}

// The first password record's value when it is a password in clear form.
std::size_t clear_password_line(const Lines& lines, std::string_view launch) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (line_kind(lines[i], launch) != LineKind::Password) continue;
        const auto value = split(trim(lines[i]), '\t').front();
        return value.empty() || parse_password_record(value) ? lines.size() : i;
    }
    return lines.size();
}

// Puts the fixed stored record in place of the clear value, keeping the
// line's blanks and key.
void store_clear_password(Lines& lines, std::string_view launch) {
    const auto at = clear_password_line(lines, launch);
    if (at == lines.size()) return;
    auto& line = lines[at];
    const auto start = line.find_first_not_of(' ');
    const auto tab = line.find('\t', start);
    line.replace(start, tab - start, kStoredRecord);
}

// The lines a start and quit must leave as they are: all but the blank ones,
// the launch name's first address and password records (all of them when
// that value is not set, which removes them) and the window record.
Lines foreign_lines(const Lines& lines, std::string_view launch, const Run& run) {
    const bool address_unset = trim(run.address) == trim(launch);
    const bool password_unset = run.password_record.empty();
    bool address_seen = false, password_seen = false, window_seen = false;
    Lines kept;
    for (const auto& line : lines) {
        if (is_blank(line)) continue;
        if (!window_seen && is_window_tag(line)) {
            window_seen = true;
            continue;
        }
        const auto kind = line_kind(line, launch);
        if (kind == LineKind::Address) {
            const bool first = !address_seen;
            address_seen = true;
            if (first || address_unset) continue;
        } else if (kind == LineKind::Password) {
            const bool first = !password_seen;
            password_seen = true;
            if (first || password_unset) continue;
        }
        kept.push_back(line);
    }
    return kept;
}

// True when every line of part stands in whole, in the same order.
bool in_order(const Lines& part, const Lines& whole) {
    std::size_t at = 0;
    for (const auto& line : whole) {
        if (at < part.size() && line == part[at]) ++at;
    }
    return at == part.size();
}

// An address read from a record holds no tab or line break; without one it
// stays the launch name, which may hold anything but a line break.
void check_values(const Run& run, std::string_view launch) {
    VANTOR_CHECK(run.password_record.empty() ||
                 parse_password_record(run.password_record).has_value());
    VANTOR_CHECK(run.address == launch || run.address.find_first_of("\t\r\n") == std::string::npos);
}

}  // namespace
}  // namespace vantor

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace vantor;
    // The clear path, once: the password is stored as a record of the standard
    // count that matches it, and the clear text is gone from the written file.
    const auto run =
        start_and_quit(split_lines("# Vantor prefs\nGeheim\tPortal:password\n"), "Portal");
    const auto record = parse_password_record(run.password_record);
    VANTOR_CHECK(record && record->iterations == kPasswordIterations);
    VANTOR_CHECK(password_matches("Geheim", run.password_record));
    VANTOR_CHECK(run.written.find("Geheim") == std::string::npos);
    VANTOR_CHECK(run.written.find(run.password_record + "\tPortal:password\n") !=
                 std::string::npos);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantor;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    auto end = input.find_first_of("\r\n");
    if (end == std::string_view::npos) end = input.size();
    const std::string launch(input.substr(0, end));
    auto rest = input.substr(end);
    if (rest.starts_with("\r\n")) {
        rest.remove_prefix(2);
    } else if (!rest.empty()) {
        rest.remove_prefix(1);
    }

    auto lines = split_lines(rest);
    store_clear_password(lines, launch);

    const auto first = start_and_quit(lines, launch);
    check_values(first, launch);
    auto written = split_lines(first.written);
    VANTOR_CHECK(written.back().empty());
    written.pop_back();
    const auto kept = foreign_lines(lines, launch, first);
    VANTOR_CHECK(in_order(kept, written));
    VANTOR_CHECK(written.size() <= kept.size() + 3);

    // The next start reads what this one wrote. A clear password there would
    // mean the write put one back; checked before it is hashed.
    VANTOR_CHECK(clear_password_line(written, launch) == written.size());
    const auto second = start_and_quit(written, launch);
    check_values(second, launch);
    if (first.window.width == 200 || first.window.height == 200) {
        // Only a fraction can give a side of exactly 200; once repaired, the
        // file is written the same at every start.
        auto repaired = split_lines(second.written);
        const auto third = start_and_quit(repaired, launch);
        VANTOR_CHECK(third.written == second.written);
        VANTOR_CHECK(second.window.width > 200 && second.window.height > 200);
        return 0;
    }
    VANTOR_CHECK(second.written == first.written);
    // An address that is, trimmed, the launch name counts as none and is not
    // written; the next start then has the launch name itself.
    const bool unset = trim(first.address) == trim(launch);
    VANTOR_CHECK(unset ? trim(second.address) == trim(launch) : second.address == first.address);
    VANTOR_CHECK(second.password_record == first.password_record);
    VANTOR_CHECK(second.window == first.window);
    return 0;
}
