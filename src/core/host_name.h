// Which process may host a web app: the bus name that the program owns while
// it runs web apps, so that a later start in the same environment hands its
// launch over to it instead of starting a second program. The name depends on
// everything a start decides once for the whole process (the program's own
// file, the display, the desktop's folders, the language, GTK's, GDK's and
// WebKit's settings from the environment, the proxy), so a start whose
// environment differs in any of them never lands in a process that cannot
// honour it. Variables that only say how this start came about (the
// desktop's launch token, the working folder, the terminal) do not count.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// Whether a variable of the environment ("NAME=value" or "NAME") decides
// something for the whole process.
bool decides_for_process(std::string_view variable);

// "org.vantor.Host.h" and 16 hex digits of a digest of the variables that
// decide for the process (in any order) and of program_identity (what tells
// one build of the program from another). Always a valid D-Bus name.
std::string host_bus_name(const std::vector<std::string>& environment,
                          std::string_view program_identity);

}  // namespace vantor
