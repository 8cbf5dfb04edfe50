#include "system/preferences_store.h"

#include "preference_lines.h"
#include "system/private_file.h"

namespace vantor {

namespace {

// Settings are a few lines. A file far larger than any settings file is
// something else under this name; reading it whole could exhaust memory.
constexpr std::size_t kLargestFile = std::size_t{64} << 20;

}  // namespace

PreferencesStore::ReadResult PreferencesStore::read() {
    std::string text;
    const auto outcome = read_regular_file(path_, kLargestFile, text);
    unreadable_ = outcome == FileRead::Unreadable;
    if (outcome == FileRead::Read) return {std::move(text), true};
    const std::string header = std::string(kPrefsHeader) + "\n";
    if (outcome == FileRead::Missing) return {header, replace_private_file(path_, header)};
    return {header, false};
}

bool PreferencesStore::write(const std::string& text) {
    if (unreadable_) return false;
    return replace_private_file(path_, text);
}

}  // namespace vantor
