// The built-in page shown while no address is set.
#pragma once

#include <string>
#include <string_view>

namespace vantor {

// The page's HTML with the launch name put in its place, escaped.
std::string welcome_page(std::string_view launch);

}  // namespace vantor
