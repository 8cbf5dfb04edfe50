// Whether bubblewrap can make WebKit's sandbox on this system. Finding out
// takes a trial run of bwrap, a process that makes its namespaces and ends;
// the trial runs beside the start of the program instead of in its way, and
// its answer is remembered, together with everything it depends on, so that
// later starts on the same system need no trial at all.
#pragma once

#include <string>

namespace vantor {

// The name of the record in its folder. It has a capital letter so that it
// can share the cache folder with the launch names' folders, whose names
// are lower case.
inline constexpr const char* kSandboxRecordName = "Sandbox";

// Starts finding the answer without waiting for it: from the record in
// record_dir when nothing the answer depends on has changed since it was
// written, else from a trial run of bwrap started now. Only the first call of
// a process does anything, and none after sandbox_available().
void start_sandbox_check(const std::string& record_dir);

// True when bubblewrap can make a sandbox here: it is installed and the system
// lets it create its namespaces (containers often do not). Waits for the trial
// started by start_sandbox_check(), or runs one now when nothing was started.
// The answer of a trial is recorded for the next start. The same answer for
// the whole process.
bool sandbox_available();

// What the answer depends on, one line each: bwrap's path and file identity,
// the boot, the user, the namespaces this process runs in, the kernel's
// switches for unprivileged user namespaces, and this process's system-call
// filter. A record counts only while all of them are unchanged.
std::string sandbox_conditions(const std::string& bwrap_path);

}  // namespace vantor
