// Raw DEFLATE data (RFC 1951, no zlib or gzip header), as SAML's redirect
// binding packs its requests into an address, inflated with GIO's zlib
// converter. The sign-in rule (sign_in.h) takes this as its Inflate.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantor {

// The inflated bytes; nullopt when the data is no raw DEFLATE data, ends
// before its last block, or inflates to more than `largest` bytes (a few
// bytes can inflate to megabytes: the work stops at the limit).
std::optional<std::string> inflate_raw(std::string_view deflated, std::size_t largest);

}  // namespace vantor
