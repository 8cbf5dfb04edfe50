// The names that downloaded files get in the download folder: a site's
// suggestion made safe to use as one file name there, the next name that no
// file has yet, and the hidden name a file is written under until complete.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vantor {

// The most bytes a file name may have on the file systems the program writes to.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// What a file gets called when the site suggests nothing usable.
inline constexpr std::string_view kFallbackFileName = "download";

// A suggested name made into one safe file name of the download folder:
// - only its last path component counts ("../../x" and "/etc/x" are "x"; "\"
//   separates too);
// - bytes that are not UTF-8, NUL and other control characters, and the
//   characters that turn text around (right-to-left overrides) become "_";
// - leading dots and blanks are dropped (no hidden files, no "." or "..") and
//   trailing blanks too;
// - at most kMaxFileNameBytes bytes, cut between characters, keeping a short
//   extension (".pdf") where the name itself is cut;
// - never empty: kFallbackFileName then.
std::string safe_file_name(std::string_view suggested);

// The name with a number: "report.pdf", 2 gives "report (2).pdf";
// "notes" gives "notes (2)"; "site.tar.gz" gives "site (2).tar.gz". Number 0
// is the name itself. The name part is cut so the result keeps to
// kMaxFileNameBytes.
std::string numbered_file_name(std::string_view name, unsigned number);

// The first of name, "name (1)", "name (2)", ... for which taken() is false;
// empty when a million are taken.
std::string next_free_name(std::string_view name,
                           const std::function<bool(const std::string&)>& taken);

// The hidden name a file is written under until it is complete:
// ".name.part", the name cut so the whole keeps to 200 bytes (room for the
// suffix the web engine adds to its own working file). It starts with a dot,
// so it never is a name that safe_file_name gives.
std::string partial_file_name(std::string_view name);

// Whether a name is one that partial_file_name() gives: what the next start
// may take away from the download folder, never a name a finished file has.
bool is_partial_file_name(std::string_view name);

}  // namespace vantor
