// Guards the stored password record, the only form in which a password is
// kept: PBKDF2-HMAC-SHA-256 against published vectors, which texts count as a
// record (anything else is a clear password), and that a new record checks
// the password it was made from and no other.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "password_record.h"

namespace vantor {
namespace {

// Two lower-case digits per byte, high half first: byte 0x2e gives "2e". The expected strings in
// this file are all lower-case, so the comparisons depend on this.
std::string hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0f];
    }
    return out;
}

// Changes only ASCII a-z, leaving digits untouched, so upper(kSalt) gives the same salt in
// upper-case hex.
std::string upper(std::string text) {
    for (auto& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// Records computed independently of the program: the password "Geheim" and the
// UTF-8 bytes of "Pässwört €", each with a known salt and a small count.
constexpr const char* kGeheimRecord =
    "pbkdf2-sha256$1000$00112233445566778899aabbccddeeff$"
    "2eb808a3bb3f8a016b18ee343ee9703cf8fca31deba40b23f92e9a0554892854";
// The password goes in as its UTF-8 bytes, so a match depends on byte-for-byte encoding, not on
// how the characters look.
constexpr const char* kNonAsciiRecord =
    "pbkdf2-sha256$2000$f0e1d2c3b4a5968778695a4b3c2d1e0f$"
    "3cba2f2999ff33560624686148f40d72d2149fdedef6246b275f839375648719";

// kSalt and kDigest are the third and fourth fields of kGeheimRecord (32 and 64 hex digits, 16 and
// 32 bytes), kept apart so cases can rebuild the record with another count, letter case or length.
const std::string kSalt = "00112233445566778899aabbccddeeff";
const std::string kDigest = "2eb808a3bb3f8a016b18ee343ee9703cf8fca31deba40b23f92e9a0554892854";

// Asks for 64 bytes, two SHA-256 outputs, so the second output block is checked as well as the
// first; the 80000-iteration vector exercises a long loop.
TEST(Pbkdf2Sha256, MatchesTheRfc7914Vectors) {
    struct Vector {
        std::string password, salt;
        int iterations;
        std::string derived;
    };
    const Vector vectors[] = {
        {"passwd", "salt", 1,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
        {"Password", "NaCl", 80000,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
         "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.password);
        // The salt is handed over as raw bytes with an explicit length; no terminating zero is
        // counted.
        const auto derived =
            pbkdf2_sha256(v.password, reinterpret_cast<const std::uint8_t*>(v.salt.data()),
                          v.salt.size(), v.iterations, 64);
        EXPECT_EQ(hex(derived), v.derived);
    }
}

// Counts from 1 up to 2147483647, the largest 32-bit signed value, must be accepted, and hex
// digits of either case read as the same bytes.
TEST(ParsePasswordRecord, ReadsTheFieldsOfAValidRecord) {
    struct Valid {
        const char* name;
        std::string text;
        int iterations;
    };
    const Valid cases[] = {
        {"lower-case hex", kGeheimRecord, 1000},
        {"upper-case hex", "pbkdf2-sha256$1000$" + upper(kSalt) + "$" + upper(kDigest), 1000},
        {"standard count", "pbkdf2-sha256$100000$" + kSalt + "$" + kDigest, 100000},
        {"lowest count", "pbkdf2-sha256$1$" + kSalt + "$" + kDigest, 1},
        {"highest count", "pbkdf2-sha256$2147483647$" + kSalt + "$" + kDigest, 2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = parse_password_record(c.text);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->iterations, c.iterations);
        // The first and last bytes of salt and digest, read straight off kSalt ("00"…"ff") and
        // kDigest ("2e"…"54"), show the hex was decoded in order and at full length.
        EXPECT_EQ(record->salt[0], 0x00);
        EXPECT_EQ(record->salt[15], 0xff);
        EXPECT_EQ(record->digest[0], 0x2e);
        EXPECT_EQ(record->digest[31], 0x54);
        // Written back, a record is always in lower-case hex.
        EXPECT_EQ(format_password_record(*record),
                  "pbkdf2-sha256$" + std::to_string(c.iterations) + "$" + kSalt + "$" + kDigest);
    }
}

// A record is exactly the case-sensitive marker plus three '$' fields with no blanks anywhere: a
// decimal count from 1 to 2147483647 with no sign, 32 hex digits of salt and 64 of digest. The
// oversized counts must fail rather than wrap round into range.
TEST(ParsePasswordRecord, RejectsEveryOtherText) {
    const std::string tail = kSalt + "$" + kDigest;
    struct Invalid {
        const char* name;
        std::string text;
    };
    const Invalid cases[] = {
        {"empty", ""},
        {"clear password", "Geheim"},
        {"separators only", "$$$"},
        {"marker in capitals", "PBKDF2-SHA256$1000$" + tail},
        {"other marker", "pbkdf2-sha1$1000$" + tail},
        {"blank before marker", " pbkdf2-sha256$1000$" + tail},
        {"missing count", "pbkdf2-sha256$" + tail},
        {"empty count", "pbkdf2-sha256$$" + tail},
        {"missing digest", "pbkdf2-sha256$1000$" + kSalt},
        {"extra field", "pbkdf2-sha256$1000$" + tail + "$00"},
        {"trailing separator", "pbkdf2-sha256$1000$" + tail + "$"},
        {"count zero", "pbkdf2-sha256$0$" + tail},
        {"negative count", "pbkdf2-sha256$-1$" + tail},
        {"count with plus", "pbkdf2-sha256$+1000$" + tail},
        {"count with blank", "pbkdf2-sha256$ 1000$" + tail},
        {"count with letters", "pbkdf2-sha256$1000x$" + tail},
        {"count beyond 32 bits", "pbkdf2-sha256$2147483648$" + tail},
        {"count beyond 64 bits", "pbkdf2-sha256$99999999999999999999999$" + tail},
        {"salt too short", "pbkdf2-sha256$1000$" + kSalt.substr(2) + "$" + kDigest},
        {"salt too long", "pbkdf2-sha256$1000$" + kSalt + "00$" + kDigest},
        {"salt not hex", "pbkdf2-sha256$1000$g" + kSalt.substr(1) + "$" + kDigest},
        {"digest too short", "pbkdf2-sha256$1000$" + kSalt + "$" + kDigest.substr(1)},
        {"digest too long", "pbkdf2-sha256$1000$" + tail + "0"},
        {"digest with blank", "pbkdf2-sha256$1000$" + tail.substr(0, tail.size() - 1) + " "},
        {"blank after digest", "pbkdf2-sha256$1000$" + tail + " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(parse_password_record(c.text).has_value()) << c.text;
    }
}

// kGeheimRecord was not made by make_password_record, so these checks tie password_matches to the
// format itself. Letter case, a trailing blank, an empty password and a changed count all change
// the derived digest.
TEST(PasswordMatches, ChecksAgainstARecordMadeElsewhere) {
    EXPECT_TRUE(password_matches("Geheim", kGeheimRecord));
    EXPECT_TRUE(
        password_matches("Geheim", "pbkdf2-sha256$1000$" + upper(kSalt) + "$" + upper(kDigest)));
    EXPECT_TRUE(password_matches("Pässwört €", kNonAsciiRecord));

    EXPECT_FALSE(password_matches("geheim", kGeheimRecord));
    EXPECT_FALSE(password_matches("Geheim ", kGeheimRecord));
    EXPECT_FALSE(password_matches("", kGeheimRecord));
    EXPECT_FALSE(password_matches("Passwort €", kNonAsciiRecord));
    // The same salt and digest under another count describe another password.
    EXPECT_FALSE(password_matches("Geheim", "pbkdf2-sha256$1001$" + kSalt + "$" + kDigest));
    // One changed digit of the digest.
    EXPECT_FALSE(password_matches(
        "Geheim", "pbkdf2-sha256$1000$" + kSalt + "$" + kDigest.substr(0, 63) + "5"));
}

// Text that does not parse as a record never matches, even when it equals the password, so a clear
// password left in storage is not accepted by plain comparison.
TEST(PasswordMatches, IsFalseForATextThatIsNoRecord) {
    EXPECT_FALSE(password_matches("Geheim", "Geheim"));
    EXPECT_FALSE(password_matches("", ""));
    EXPECT_FALSE(password_matches("Geheim", std::string(kGeheimRecord) + " "));
}

// make_password_record writes the 100000 count and lower-case hex, so formatting its parsed form
// gives back the identical text.
TEST(MakePasswordRecord, GivesAStandardRecordThatChecksOnlyItsPassword) {
    const auto record = make_password_record("Geheim");
    const auto parsed = parse_password_record(record);
    ASSERT_TRUE(parsed.has_value()) << record;
    EXPECT_EQ(parsed->iterations, 100000);
    EXPECT_EQ(record, format_password_record(*parsed));  // lower-case hex as written

    EXPECT_TRUE(password_matches("Geheim", record));
    EXPECT_FALSE(password_matches("geheim", record));
    EXPECT_FALSE(password_matches("Geheim2", record));
    EXPECT_FALSE(password_matches("", record));
}

// Two records of one password differ in salt and therefore in digest; equal salts here would mean
// the salt is not drawn afresh for each record.
TEST(MakePasswordRecord, UsesAFreshSaltEachTime) {
    const auto first = parse_password_record(make_password_record("Geheim"));
    const auto second = parse_password_record(make_password_record("Geheim"));
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(first->salt, second->salt);
    EXPECT_NE(first->digest, second->digest);
}

// Blanks around a password are part of it: records made with and without them do not accept each
// other's password.
TEST(MakePasswordRecord, KeepsBlanksOfThePassword) {
    const auto padded = make_password_record(" Geheim ");
    EXPECT_TRUE(password_matches(" Geheim ", padded));
    EXPECT_FALSE(password_matches("Geheim", padded));

    const auto plain = make_password_record("Geheim");
    EXPECT_FALSE(password_matches(" Geheim", plain));
    EXPECT_FALSE(password_matches("Geheim ", plain));
}

}  // namespace
}  // namespace vantor
