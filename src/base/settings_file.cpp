/*
 * Keeps a settings file both as its lines and as a GKeyFile parsed from them, so an edit changes
 * only the lines it touches and keeps comments, order and blank lines. read() loads the file into
 * both forms and marks it Missing, Read or Damaged, and the getters query the GKeyFile. Each
 * setter and remover edits lines_, then parse_lines() rebuilds the GKeyFile from the joined text.
 * ValueWriter escapes values through a throwaway GKeyFile before they become a line. write() joins
 * the lines back, keeping whether the file ended in a newline, and writes atomically, but refuses
 * while the file is Damaged.
 */
#include "settings_file.h"

#include "files.h"

namespace vantor {

namespace {

// A few groups of a few lines; a far larger file is something else.
constexpr std::size_t kLargestSettingsFile = std::size_t{1} << 20;

// Comments and translations are kept in the parsed form too; what gets written is lines_, not this
// key file.
constexpr GKeyFileFlags kKeepEverything =
    static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS);

std::string text_of(std::string_view view) {
    return std::string(view);
}

std::string_view without_leading_blanks(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    return line;
}

bool is_group_header(std::string_view line) {
    // Any line whose first non-blank character is '[' ends the group before it, even one that is
    // not a well-formed header.
    return without_leading_blanks(line).substr(0, 1) == "[";
}

// Whether the line sets this key (blanks may stand around its "=").
bool sets_key(std::string_view line, std::string_view key) {
    line = without_leading_blanks(line);
    // A key that is a prefix of a longer one does not match: for key "Kind", the line "Kinds=x"
    // leaves "s=x", whose first character is not '='.
    if (line.substr(0, key.size()) != key) return false;
    line.remove_prefix(key.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    return !line.empty() && line.front() == '=';
}

// The line "key=value", with the value escaped as key files want it.
std::string key_line(std::string_view key, const std::string& raw_value) {
    return text_of(key) + "=" + raw_value;
}

// Splits on '\n' alone and records whether the text ended with one, so text_of_file can rebuild
// it: "a\nb" gives two lines and false, "a\n" gives one line and true, and empty text gives no
// lines and true.
std::vector<std::string> split_lines(const std::string& text, bool& ends_in_newline) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            ends_in_newline = false;
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    ends_in_newline = true;
    return lines;
}

}  // namespace

SettingsFile::SettingsFile(std::string path) : path_(std::move(path)), keys_(g_key_file_new()) {}

SettingsFile::State SettingsFile::read() {
    lines_.clear();
    ends_in_newline_ = true;
    // Everything is reset first, so a failed read leaves no lines or keys from an earlier read.
    keys_.reset(g_key_file_new());
    problem_.clear();
    const auto file = read_regular_file(path_, kLargestSettingsFile);
    switch (file.outcome) {
        case FileText::Outcome::Missing:
            state_ = State::Missing;
            break;
        case FileText::Outcome::Unreadable:
            state_ = State::Damaged;
            problem_ = file.error;
            break;
        case FileText::Outcome::Read: {
            GError* error = nullptr;
            if (g_key_file_load_from_data(keys_.get(), file.text.data(), file.text.size(),
                                          kKeepEverything, &error)) {
                state_ = State::Read;
                // Lines are kept only when GLib accepted the text; a Missing, unreadable or
                // unparsable file leaves lines_ empty.
                lines_ = split_lines(file.text, ends_in_newline_);
            } else {
                const GErrorPtr owned(error);
                state_ = State::Damaged;
                problem_ = error->message;
                // The partly loaded key file is thrown away so the getters find nothing in a
                // damaged file.
                keys_.reset(g_key_file_new());
            }
            break;
        }
    }
    return state_;
}

void SettingsFile::parse_lines() {
    keys_.reset(g_key_file_new());
    const auto text = text_of_file();
    // Rebuilt from the lines after every edit, so the getters answer from the edited text that
    // write() would save.
    g_key_file_load_from_data(keys_.get(), text.data(), text.size(), kKeepEverything, nullptr);
}

std::optional<SettingsFile::Span> SettingsFile::find_group(std::string_view group) const {
    const auto header = "[" + text_of(group) + "]";
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // Leading blanks are ignored, but the rest must be exactly "[group]"; only the first such
        // header is found, and its span runs up to the next header-like line or the end.
        if (without_leading_blanks(lines_[i]) != header) continue;
        std::size_t end = i + 1;
        while (end < lines_.size() && !is_group_header(lines_[end]))
            ++end;
        return Span{i, end};
    }
    return std::nullopt;
}

std::optional<std::string> SettingsFile::text(std::string_view group, std::string_view key) const {
    // g_key_file_get_string unescapes the value; a missing group or key gives null and so nullopt.
    const GText value(
        g_key_file_get_string(keys_.get(), text_of(group).c_str(), text_of(key).c_str(), nullptr));
    if (!value) return std::nullopt;
    return std::string(value.get());
}

// A missing group or key gives an empty list.
std::vector<std::string> SettingsFile::list(std::string_view group, std::string_view key) const {
    gsize length = 0;
    const GTextList values(g_key_file_get_string_list(keys_.get(), text_of(group).c_str(),
                                                      text_of(key).c_str(), &length, nullptr));
    std::vector<std::string> list;
    for (gsize i = 0; values && i < length; ++i)
        list.emplace_back(values.get()[i]);
    return list;
}

std::optional<bool> SettingsFile::flag(std::string_view group, std::string_view key) const {
    GError* error = nullptr;
    // A missing key and a value that is not a boolean both give nullopt; only the GError tells
    // them from false.
    const gboolean value =
        g_key_file_get_boolean(keys_.get(), text_of(group).c_str(), text_of(key).c_str(), &error);
    if (error != nullptr) {
        g_error_free(error);
        return std::nullopt;
    }
    return value != FALSE;
}

std::vector<std::string> SettingsFile::keys(std::string_view group) const {
    gsize length = 0;
    const GTextList names(
        g_key_file_get_keys(keys_.get(), text_of(group).c_str(), &length, nullptr));
    std::vector<std::string> keys;
    for (gsize i = 0; names && i < length; ++i)
        keys.emplace_back(names.get()[i]);
    return keys;
}

std::vector<std::string> SettingsFile::groups() const {
    gsize length = 0;
    const GTextList names(g_key_file_get_groups(keys_.get(), &length));
    std::vector<std::string> groups;
    for (gsize i = 0; names && i < length; ++i)
        groups.emplace_back(names.get()[i]);
    return groups;
}

std::optional<std::string> SettingsFile::value(std::string_view group, std::string_view key) const {
    // Unlike text(), the value comes back as written in the file, escapes included.
    const GText value(
        g_key_file_get_value(keys_.get(), text_of(group).c_str(), text_of(key).c_str(), nullptr));
    if (!value) return std::nullopt;
    return std::string(value.get());
}

namespace {

// Escapes values the way key files want them, through GLib's own writer.
class ValueWriter {
  public:
    // Each call sets key "v" in group "v" of this writer's key file and reads back its raw value,
    // so GLib does the escaping and list separators.
    ValueWriter() : keys_(g_key_file_new()) {}
    std::string text(const std::string& value) {
        g_key_file_set_string(keys_.get(), "v", "v", value.c_str());
        return raw();
    }
    std::string list(const std::vector<std::string>& values) {
        std::vector<const gchar*> list;
        for (const auto& value : values)
            list.push_back(value.c_str());
        g_key_file_set_string_list(keys_.get(), "v", "v", list.data(), list.size());
        return raw();
    }
    std::string flag(bool value) {
        g_key_file_set_boolean(keys_.get(), "v", "v", value);
        return raw();
    }

  private:
    std::string raw() {
        const GText value(g_key_file_get_value(keys_.get(), "v", "v", nullptr));
        return value ? value.get() : "";
    }
    GKeyFilePtr keys_;
};

}  // namespace

void SettingsFile::set_text(std::string_view group, std::string_view key, std::string_view value) {
    set_raw(group, key, ValueWriter().text(text_of(value)));
}

void SettingsFile::set_list(std::string_view group, std::string_view key,
                            const std::vector<std::string>& values) {
    if (values.empty()) {
        remove(group, key);
        return;
    }
    set_raw(group, key, ValueWriter().list(values));
}

void SettingsFile::set_flag(std::string_view group, std::string_view key, bool value) {
    set_raw(group, key, ValueWriter().flag(value));
}

void SettingsFile::set_value(std::string_view group, std::string_view key, std::string_view raw) {
    // A raw value holding a line break would become more than one line, so it is ignored.
    if (raw.find_first_of("\r\n") != std::string_view::npos) return;
    set_raw(group, key, text_of(raw));
}

void SettingsFile::set_raw(std::string_view group, std::string_view key, const std::string& raw) {
    const auto span = find_group(group);
    if (!span) {
        // A new group goes at the end of the file, set off from a non-blank last line by one blank
        // line.
        if (!lines_.empty() && !lines_.back().empty()) lines_.emplace_back();
        lines_.push_back("[" + text_of(group) + "]");
        lines_.push_back(key_line(key, raw));
        parse_lines();
        return;
    }
    // The last line of the key counts, as it does when the file is read.
    for (std::size_t i = span->end; i > span->header + 1; --i) {
        // For a group holding header h, then A=1 and A=2, the span is {h, h+3}: lines_[h+2] is
        // checked first, so A=2 is rewritten and A=1 left as it is.
        if (sets_key(lines_[i - 1], key)) {
            lines_[i - 1] = key_line(key, raw);
            parse_lines();
            return;
        }
    }
    // After the group's last key, before the blank lines that end it.
    std::size_t at = span->end;
    // For header h, then A=1 and two blank lines, at steps back from h+4 to h+2, so the new key
    // follows A=1 and the blank lines still separate the next group.
    while (at > span->header + 1 && without_leading_blanks(lines_[at - 1]).empty())
        --at;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), key_line(key, raw));
    parse_lines();
}

void SettingsFile::remove(std::string_view group, std::string_view key) {
    const auto span = find_group(group);
    if (!span) return;
    // The file is rebuilt: everything up to and including the header, the group's lines except
    // every one setting the key, then the rest of the file.
    std::vector<std::string> kept(lines_.begin(), lines_.begin() + span->header + 1);
    bool any_left = false;
    for (std::size_t i = span->header + 1; i < span->end; ++i) {
        if (sets_key(lines_[i], key)) continue;
        const auto line = without_leading_blanks(lines_[i]);
        // Only a line that is neither blank nor a '#' comment counts as left, so a group holding
        // only comments goes with the key.
        any_left = any_left || (!line.empty() && line.front() != '#');
        kept.push_back(lines_[i]);
    }
    kept.insert(kept.end(), lines_.begin() + span->end, lines_.end());
    lines_ = std::move(kept);
    // A group with nothing left in it goes too.
    if (!any_left) remove_group(group);
    // Reparsed in both branches, so the removed key is gone from the getters even when its group
    // stays.
    parse_lines();
}

void SettingsFile::remove_group(std::string_view group) {
    const auto span = find_group(group);
    if (!span) return;
    // The header and every line up to the next header go, the group's trailing blanks and comments
    // included.
    lines_.erase(lines_.begin() + span->header, lines_.begin() + span->end);
    parse_lines();
}

std::string SettingsFile::text_of_file() const {
    std::string text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        text += lines_[i];
        // A newline goes between lines, and after the last one only when the read text ended with
        // one, so an unedited file is written back as it was read.
        if (i + 1 < lines_.size() || ends_in_newline_) text += '\n';
    }
    return text;
}

bool SettingsFile::write(std::string& error) {
    // Only Damaged is refused; a Missing file is written and created.
    if (state_ == State::Damaged) {
        error = "cannot read " + path_ + " (" + problem_ +
                "); it is left as it is: repair or remove it first";
        return false;
    }
    const GText folder(g_path_get_dirname(path_.c_str()));
    std::string reason = "cannot make its folder";
    // reason starts as the message for a folder that cannot be made, which is the one shown when
    // make_private_folder fails.
    if (!make_private_folder(folder.get()) ||
        !write_file_atomically(path_, text_of_file(), kPrivateFileMode, &reason)) {
        error = "cannot write " + path_ + ": " + reason;
        return false;
    }
    // The disk now holds lines_, so a file that was Missing counts as Read from here on.
    state_ = State::Read;
    return true;
}

}  // namespace vantor
