// What an address text means: how a stored address is normalised, and what the
// web view loads for an address, the way a browser's address bar reads it.
#pragma once

#include <string>
#include <string_view>

namespace vantor {

// Lower-cases the parts of an address that are case-insensitive, the scheme
// and the host, and keeps the rest (user, path, query, fragment) as it stands.
// Without a scheme the text up to the first "/", "?" or "#" counts as the host.
std::string lower_scheme_and_host(std::string_view address);

// What the main window shows for an address.
struct Target {
    enum class Kind { Uri, Welcome };
    Kind kind;
    std::string uri;  // the address to load; empty for the welcome page
};

// Spaces and tabs around the address are ignored. An address with a scheme
// loads as it stands; one that reads as a host name
// (a dot and no blank, or "localhost") loads over HTTPS (plain HTTP for
// localhost); anything else, the empty text included, shows the welcome page.
Target resolve_address(std::string_view address);

// The file address of a local file from its absolute path, in any of the
// platform notations: a drive-letter path ("C:\\App\\x.html") gives
// file:///C:/App/x.html, a colon-separated path (Disk:App:x.html) has its
// colons turned into "/", and a POSIX path ("/opt/app/x.html") stands as it is,
// its colons being part of its names. Bytes that an address cannot hold
// (blanks, "%", "#", "?", non-ASCII) are percent-encoded.
std::string file_address(std::string_view path);

}  // namespace vantor
