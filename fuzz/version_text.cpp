// Guards the text side of the update check over arbitrary response bodies.
// Checks: no crash and no undefined behaviour; the remote version text is
// valid UTF-8 (NUL bytes count as characters), at most 3 characters, empty
// without the marker, and as long as the body allows after it; the question is
// the fixed sentence around the remote text as it stands; version numbers are
// never NaN, a remote text's number is finite, reading stops where the number
// ends, and "newer" is a strict order.
#include <glib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "text.h"
#include "version_text.h"

namespace vantor {
namespace {

constexpr std::string_view kMarker = "ite('v";
constexpr std::string_view kOwnVersion = "3.5";

// Valid UTF-8 in which NUL bytes are characters too.
bool valid_utf8(std::string_view text) {
    for (const auto run : split(text, '\0')) {
        if (!g_utf8_validate_len(run.data(), static_cast<gsize>(run.size()), nullptr)) return false;
    }
    return true;
}

// Characters of valid UTF-8: every byte but the continuation bytes.
std::size_t characters(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

void check_remote_text(std::string_view body) {
    const auto remote = remote_version_text(body);
    VANTOR_CHECK(valid_utf8(remote));
    const auto count = characters(remote);
    VANTOR_CHECK(count <= 3);

    const auto at = find_ascii_nocase(body, kMarker);
    if (at == std::string_view::npos) {
        VANTOR_CHECK(remote.empty());
    } else {
        // A character takes one to four bytes of the body.
        const auto left = body.size() - at - kMarker.size();
        if (left >= 12) VANTOR_CHECK(count == 3);
        VANTOR_CHECK((left == 0) == (count == 0));
        // Plain ASCII right after the marker is taken as it stands.
        const auto after = body.substr(at + kMarker.size(), 3);
        bool ascii = after.size() == 3;
        for (unsigned char c : after)
            ascii = ascii && c < 0x80;
        if (ascii) VANTOR_CHECK(remote == after);
    }

    const auto question = update_question(remote);
    VANTOR_CHECK(question == "A new version (v" + remote +
                                 ") is available. Would like to go to the download page?");

    const double number = version_number(remote);
    VANTOR_CHECK(std::isfinite(number));
    VANTOR_CHECK(is_newer_version(remote, kOwnVersion) == (number > version_number(kOwnVersion)));
}

void check_numbers(std::string_view a, std::string_view b) {
    const double na = version_number(a);
    VANTOR_CHECK(!std::isnan(na));
    // "x" never continues a number, so it leaves the number as it was.
    VANTOR_CHECK(version_number(std::string(a) + "x") == na);
    VANTOR_CHECK(!is_newer_version(a, a));
    VANTOR_CHECK(!(is_newer_version(a, b) && is_newer_version(b, a)));
}

}  // namespace
}  // namespace vantor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantor;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    check_remote_text(body);
    const auto half = body.size() / 2;
    check_numbers(body, body.substr(half));
    check_numbers(body.substr(half), body.substr(0, half));
    return 0;
}
