// Follows the desktop's light or dark appearance. The desktop states it in the
// settings portal (org.freedesktop.appearance color-scheme); GTK 3 does not
// read it there, so the program asks and switches GTK's dark preference, which
// windows and web pages (prefers-color-scheme) both follow. Asked without
// waiting: without a portal nothing changes.
#pragma once

namespace vantor {

void follow_desktop_appearance();

}  // namespace vantor
