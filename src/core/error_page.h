// The pages the program shows in place of a page that could not be shown: a
// certificate that cannot be trusted, or a page whose web process keeps
// crashing. Plain HTML, following the light or dark appearance.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// The page for an address whose certificate failed the checks, listing the
// reasons. It offers no way past the check.
std::string certificate_error_page(std::string_view address, std::string_view host,
                                   const std::vector<std::string>& reasons);

// The page for a page whose web process stopped again soon after a reload,
// with a link that loads the address once more.
std::string crash_error_page(std::string_view address);

}  // namespace vantor
