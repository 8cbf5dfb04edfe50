// Which program the desktop opens links of a scheme with (mailto: in the mail
// program, vnc: in a remote viewer, ...), named as the desktop names it.
#pragma once

#include <string>

namespace vantor {

// The name of the desktop's default program for links of the scheme; empty
// when there is none. The first look reads the desktop's application files,
// so it belongs on a worker thread (run_in_background).
std::string program_for_scheme(const std::string& scheme);

}  // namespace vantor
