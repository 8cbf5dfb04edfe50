// Stored password records: the only form in which a password is kept.
// "pbkdf2-sha256$<iterations>$<32 hex digits of salt>$<64 hex digits of digest>",
// the digest being PBKDF2-HMAC-SHA-256 of the password's UTF-8 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

inline constexpr int kPasswordIterations = 100000;

struct PasswordRecord {
    int iterations = 0;
    std::array<std::uint8_t, 16> salt{};
    std::array<std::uint8_t, 32> digest{};
};

// PBKDF2 with HMAC-SHA-256 (RFC 8018), out_len bytes of output.
std::vector<std::uint8_t> pbkdf2_sha256(std::string_view password, const std::uint8_t* salt,
                                        std::size_t salt_len, int iterations, std::size_t out_len);

// Reads a stored record; nullopt when the text is not one (wrong marker, a
// missing or extra field, an iteration count below 1 or beyond a 32-bit signed
// integer, hex fields of the wrong length or with other characters).
std::optional<PasswordRecord> parse_password_record(std::string_view text);

std::string format_password_record(const PasswordRecord& record);

// A new record for the password, with a fresh salt from the system's secure
// random source and the standard iteration count.
std::string make_password_record(std::string_view password);

// True when the password matches the stored record; false for a text that is
// no stored record. Digests are compared in constant time.
bool password_matches(std::string_view password, std::string_view record_text);

}  // namespace vantor
