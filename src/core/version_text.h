// The text side of the update check: which version the server's version file
// names, whether it is newer than the program's own, and the question put to
// the user. Pure functions over strings; the transport lives in update_check.h.
#pragma once

#include <string>
#include <string_view>

namespace vantor {

// The version text the server names: the 3 characters right after the first
// "ite('v" in the body (the marker is found ignoring the letter case of ASCII
// letters), fewer when the body ends sooner. Characters are UTF-8 characters;
// a byte that does not start a valid UTF-8 character counts as one character
// and comes out as U+FFFD, so the result is always valid UTF-8 and can be shown
// in the question as it is.
//
// A body without the marker names no version and gives "". The other reading,
// the characters at fixed positions of an arbitrary body, would turn an error
// page or a captive portal's answer into a version number.
std::string remote_version_text(std::string_view body);

// The decimal number at the start of a text: an optional sign, digits, and at
// most one decimal point followed by digits ("3.6" -> 3.6, "10." -> 10,
// "3.10" -> 3.1). Reading stops at the first character that cannot continue
// the number; a text that does not start with a number reads as 0. Independent
// of the locale: the decimal separator is always '.'.
double version_number(std::string_view text);

// True when remote is strictly greater than own, both read with version_number.
bool is_newer_version(std::string_view remote, std::string_view own);

// The question that offers the download page, with the remote version text as
// it was taken from the version file.
std::string update_question(std::string_view remote);

// The paths on the maker's site of the version file and of the download page.
inline constexpr std::string_view kVersionFilePath = "/downloads/vantor/files/vntr-version.js";
inline constexpr std::string_view kDownloadPagePath = "/downloads/vantor/";

}  // namespace vantor
