/*
 * Keeps passwords as text records "pbkdf2-sha256$iterations$salt$digest", with salt and digest in
 * hex and the digest derived with OpenSSL's PBKDF2-HMAC-SHA256. make_password_record draws a
 * random salt and formats a new record. password_matches parses a stored record, derives again
 * with that record's own salt and count, and compares the digests in constant time. A record that
 * does not parse never matches.
 */
#include "password_record.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "text.h"

namespace vantor {

namespace {

constexpr std::string_view kMarker = "pbkdf2-sha256";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

template <std::size_t N>
bool parse_hex(std::string_view text, std::array<std::uint8_t, N>& out) {
    // Exactly 2*N digits of either letter case, or the record is refused.
    if (text.size() != 2 * N) return false;
    for (std::size_t i = 0; i < N; ++i) {
        const int hi = hex_value(text[2 * i]);
        const int lo = hex_value(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return true;
}

template <std::size_t N>
std::string to_hex(const std::array<std::uint8_t, N>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * N);
    for (auto b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0f];
    }
    return out;
}

std::optional<int> parse_iterations(std::string_view text) {
    if (text.empty()) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // The value is checked against INT_MAX after each digit, so an overlong count fails before
        // the long long overflows. The result must fit int because PKCS5_PBKDF2_HMAC takes an int
        // count.
        if (value > std::numeric_limits<int>::max()) return std::nullopt;
    }
    // A count of zero is refused.
    if (value < 1) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

std::vector<std::uint8_t> pbkdf2_sha256(std::string_view password, const std::uint8_t* salt,
                                        std::size_t salt_len, int iterations, std::size_t out_len) {
    std::vector<std::uint8_t> out(out_len);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                          static_cast<int>(salt_len), iterations, EVP_sha256(),
                          static_cast<int>(out_len), out.data()) != 1) {
        // A failed derivation throws, so no digest of unset bytes is ever stored or compared.
        throw std::runtime_error("PBKDF2 failed");
    }
    return out;
}

std::optional<PasswordRecord> parse_password_record(std::string_view text) {
    const auto fields = split(text, '$');
    // Exactly four fields with the marker first, so any record holding an extra "$" fails to
    // parse.
    if (fields.size() != 4 || fields[0] != kMarker) return std::nullopt;
    PasswordRecord record;
    const auto iterations = parse_iterations(fields[1]);
    if (!iterations || !parse_hex(fields[2], record.salt) || !parse_hex(fields[3], record.digest))
        return std::nullopt;
    record.iterations = *iterations;
    return record;
}

std::string format_password_record(const PasswordRecord& record) {
    // to_hex writes lower case, so re-formatting a record parsed from upper-case hex changes its
    // text but not its bytes.
    return std::string(kMarker) + "$" + std::to_string(record.iterations) + "$" +
           to_hex(record.salt) + "$" + to_hex(record.digest);
}

std::string make_password_record(std::string_view password) {
    PasswordRecord record;
    record.iterations = kPasswordIterations;
    // If the random source fails, this throws rather than making a record with an unset salt.
    if (RAND_bytes(record.salt.data(), static_cast<int>(record.salt.size())) != 1) {
        throw std::runtime_error("no secure random bytes for a password salt");
    }
    const auto digest = pbkdf2_sha256(password, record.salt.data(), record.salt.size(),
                                      record.iterations, record.digest.size());
    std::copy(digest.begin(), digest.end(), record.digest.begin());
    return format_password_record(record);
}

bool password_matches(std::string_view password, std::string_view record_text) {
    const auto record = parse_password_record(record_text);
    if (!record) return false;
    auto digest = pbkdf2_sha256(password, record->salt.data(), record->salt.size(),
                                record->iterations, record->digest.size());
    // CRYPTO_memcmp takes the same time wherever the bytes differ. Both digests have the record's
    // length because the derivation asked for exactly that many bytes. The derived copy is wiped
    // afterwards.
    const bool same = CRYPTO_memcmp(digest.data(), record->digest.data(), digest.size()) == 0;
    OPENSSL_cleanse(digest.data(), digest.size());
    return same;
}

}  // namespace vantor
