// Guards what an address text means over arbitrary text. Checks: no crash and
// no undefined behaviour; normalising an address twice changes nothing more
// than normalising it once (a stored address reads back the same at every
// start); an address loads as it stands when it has a scheme, over HTTP(S)
// when it reads as a host name, and the welcome page has no address; a file
// address starts with "file://", holds only printable ASCII without blanks,
// "#" or "?", has a "%" only before two upper-case hex digits, and decodes to
// the path with only its separators changed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "address.h"
#include "check.h"

namespace vantor {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void check_normalised(std::string_view address) {
    const auto once = lower_scheme_and_host(address);
    VANTOR_CHECK(lower_scheme_and_host(once) == once);
}

void check_target(std::string_view address) {
    const auto target = resolve_address(address);
    if (target.kind == Target::Kind::Welcome) {
        VANTOR_CHECK(target.uri.empty());
        return;
    }
    VANTOR_CHECK(!target.uri.empty());
    // Spaces and tabs around the address are dropped; the rest is kept.
    const auto first = address.find_first_not_of(" \t");
    VANTOR_CHECK(first != std::string_view::npos);
    address = address.substr(first, address.find_last_not_of(" \t") - first + 1);
    if (target.uri == address) return;
    const bool https = target.uri.starts_with("https://");
    VANTOR_CHECK(https || target.uri.starts_with("http://"));
    const auto rest = std::string_view(target.uri).substr(https ? 8 : 7);
    VANTOR_CHECK(rest == address || (rest.size() == address.size() + 1 &&
                                     rest.starts_with(address) && rest.back() == '/'));
}

void check_file_address(std::string_view path) {
    const auto address = file_address(path);
    VANTOR_CHECK(address.starts_with("file://"));
    std::string decoded;
    for (std::size_t i = 7; i < address.size(); ++i) {
        const char c = address[i];
        VANTOR_CHECK(c > ' ' && c < 0x7f && c != '#' && c != '?');
        if (c != '%') {
            decoded += c;
            continue;
        }
        VANTOR_CHECK(i + 2 < address.size());
        const int hi = hex_value(address[i + 1]);
        const int lo = hex_value(address[i + 2]);
        VANTOR_CHECK(hi >= 0 && lo >= 0);
        decoded += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    // A drive-letter path gains the "/" of "file:///".
    if (decoded.size() == path.size() + 1 && decoded.front() == '/') decoded.erase(0, 1);
    VANTOR_CHECK(decoded.size() == path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        VANTOR_CHECK(decoded[i] == path[i] ||
                     (decoded[i] == '/' && (path[i] == ':' || path[i] == '\\')));
    }
}

}  // namespace
}  // namespace vantor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantor;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_normalised(text);
    check_target(text);
    check_file_address(text);
    return 0;
}
