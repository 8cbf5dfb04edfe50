#include "site_permission_store.h"

#include "files.h"

namespace vantor {

namespace {

// A few lines per site. A file far larger is something else under this name.
constexpr std::size_t kLargestFile = std::size_t{1} << 20;

}  // namespace

std::optional<SiteAnswers> SitePermissionStore::read() {
    const auto file = read_regular_file(path_, kLargestFile);
    std::optional<SiteAnswers> answers;
    if (file.outcome == FileText::Outcome::Missing) {
        answers.emplace();
    } else if (file.outcome == FileText::Outcome::Read) {
        answers = SiteAnswers::parse(file.text);
    }
    unreadable_ = !answers.has_value();
    return answers;
}

bool SitePermissionStore::write(const SiteAnswers& answers) {
    if (unreadable_) return false;
    return replace_private_file(path_, answers.text());
}

}  // namespace vantor
