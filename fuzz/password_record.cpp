// Guards the stored password records over arbitrary text. Checks: no crash
// and no undefined behaviour; a record that parses formats to lower-case hex
// and reads back as the same record, and formatting is a fixed point; an
// iteration count parses exactly when it is decimal digits worth 1 to
// 2147483647, compared as digit strings, never as numbers; a record made with
// a small count matches its password and no other. PBKDF2 only ever runs with
// 1 to 3 iterations here: a count read from the input goes no further than
// the parser.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "check.h"
#include "password_record.h"
#include "text.h"

namespace vantor {
namespace {

constexpr std::string_view kSalt = "8f3c2a91d04e6b7715aa0c93e2f1d846";
constexpr std::string_view kDigest =
    "4dd12d73d19cbf3fb7473891f89945069408de64e42e217e0ceaed6e2daafb88";

bool same(const PasswordRecord& a, const PasswordRecord& b) {
    return a.iterations == b.iterations && a.salt == b.salt && a.digest == b.digest;
}

// The count that an iteration field holds, when it is one: decimal digits
// worth 1 to 2147483647, leading zeros allowed.
std::optional<long long> expected_iterations(std::string_view field) {
    if (field.empty() ||
        !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const auto digits = field.substr(std::min(field.find_first_not_of('0'), field.size()));
    if (digits.empty()) return std::nullopt;
    if (digits.size() > 10 || (digits.size() == 10 && digits > "2147483647")) return std::nullopt;
    return std::stoll(std::string(digits));
}

void check_round_trip(std::string_view text) {
    const auto record = parse_password_record(text);
    if (!record) return;
    VANTOR_CHECK(record->iterations >= 1);
    const auto formatted = format_password_record(*record);
    VANTOR_CHECK(lower(formatted) == formatted);
    const auto again = parse_password_record(formatted);
    VANTOR_CHECK(again && same(*again, *record));
    VANTOR_CHECK(format_password_record(*again) == formatted);
}

// The input's iteration field (between the first and the second "$"), or the
// whole input, in an otherwise well-formed record.
void check_iteration_field(std::string_view text) {
    auto field = text;
    const auto first = text.find('$');
    if (first != std::string_view::npos) {
        const auto second = text.find('$', first + 1);
        field = text.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                        : second - first - 1);
    }
    const auto record = parse_password_record("pbkdf2-sha256$" + std::string(field) + "$" +
                                              std::string(kSalt) + "$" + std::string(kDigest));
    const auto expected = expected_iterations(field);
    VANTOR_CHECK(record.has_value() == expected.has_value());
    if (record) VANTOR_CHECK(record->iterations == *expected);
}

// A record of the input's salt and digest (when they parse) with a count of 1
// to 3 and the digest made for the input as password.
void check_matching(std::string_view text) {
    auto record = parse_password_record(text).value_or(PasswordRecord{});
    record.iterations = 1 + static_cast<int>(text.size() % 3);
    const auto digest =
        pbkdf2_sha256(text, record.salt.data(), record.salt.size(), record.iterations, 32);
    std::copy(digest.begin(), digest.end(), record.digest.begin());
    const auto stored = format_password_record(record);
    VANTOR_CHECK(password_matches(text, stored));
    VANTOR_CHECK(!password_matches(std::string(text) + "!", stored));
}

}  // namespace
}  // namespace vantor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantor;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_round_trip(text);
    check_iteration_field(text);
    check_matching(text);
    return 0;
}
