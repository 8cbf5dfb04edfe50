// Guards the names downloaded files get over arbitrary suggestions from a
// site. Checks: no crash and no undefined behaviour; a safe name is never
// empty, at most 255 bytes, valid UTF-8, holds no "/", "\" or control
// character and does not start with a dot or a blank, and making it safe
// again changes nothing; a numbered name keeps to 255 bytes and differs from
// the name; the name written to until complete starts with a dot, ends with
// ".part", keeps to 200 bytes and is never a safe name.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "file_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantor;
    const std::string_view suggested(reinterpret_cast<const char*>(data), size);
    const auto safe = safe_file_name(suggested);
    VANTOR_CHECK(!safe.empty());
    VANTOR_CHECK(safe.size() <= kMaxFileNameBytes);
    VANTOR_CHECK(g_utf8_validate(safe.data(), static_cast<gssize>(safe.size()), nullptr));
    VANTOR_CHECK(safe.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos);
    for (const unsigned char c : safe)
        VANTOR_CHECK(c >= 0x20 && c != 0x7F);
    VANTOR_CHECK(safe.front() != '.' && safe.front() != ' ');
    VANTOR_CHECK(safe_file_name(safe) == safe);

    const unsigned number = size > 0 ? data[0] * 1000u + 1 : 1;
    const auto numbered = numbered_file_name(safe, number);
    VANTOR_CHECK(numbered.size() <= kMaxFileNameBytes);
    VANTOR_CHECK(numbered != safe);
    VANTOR_CHECK(g_utf8_validate(numbered.data(), static_cast<gssize>(numbered.size()), nullptr));

    const auto partial = partial_file_name(safe);
    VANTOR_CHECK(partial.front() == '.');
    VANTOR_CHECK(partial.ends_with(".part"));
    VANTOR_CHECK(partial.size() <= 200);
    VANTOR_CHECK(safe_file_name(partial) != partial);
    return 0;
}
