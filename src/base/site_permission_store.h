// The file that keeps the answers of one launch name's sites to their
// permission requests (site_permissions.h says what it holds), in the launch
// name's web data folder. It reads and replaces the file whole; a file that
// is there but cannot be read is never replaced.
#pragma once

#include <optional>
#include <string>

#include "site_permissions.h"

namespace vantor {

class SitePermissionStore {
  public:
    explicit SitePermissionStore(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    // The answers in the file; none when there is no file. nullopt when there
    // is one that cannot be read (no regular file, larger than any answers
    // file, not readable by the user, no key file): then nothing counts as
    // decided, and write() refuses until a later read finds the file readable
    // or gone.
    std::optional<SiteAnswers> read();

    // Replaces the file atomically, mode 0600. Refuses, returning false, when
    // the last read found a file that could not be read.
    bool write(const SiteAnswers& answers);

  private:
    std::string path_;
    bool unreadable_ = false;
};

}  // namespace vantor
