#include "system/site_permission_store.h"

#include "system/private_file.h"

namespace vantor {

namespace {

// A few lines per site. A file far larger is something else under this name.
constexpr std::size_t kLargestFile = std::size_t{1} << 20;

}  // namespace

std::optional<SiteAnswers> SitePermissionStore::read() {
    std::string text;
    const auto outcome = read_regular_file(path_, kLargestFile, text);
    std::optional<SiteAnswers> answers;
    if (outcome == FileRead::Missing) {
        answers.emplace();
    } else if (outcome == FileRead::Read) {
        answers = SiteAnswers::parse(text);
    }
    unreadable_ = !answers.has_value();
    return answers;
}

bool SitePermissionStore::write(const SiteAnswers& answers) {
    if (unreadable_) return false;
    return replace_private_file(path_, answers.text());
}

}  // namespace vantor
