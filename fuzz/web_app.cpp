// Guards the rules of the web apps that vantor-webapp makes, over arbitrary
// text. Checks: no crash and no undefined behaviour; an application id is the
// prefix followed by elements of ASCII letters, digits and "_" that do not
// begin with a digit, and with ".desktop" it fits a file name; a name that is
// taken is read back by the program as the same launch name and fits every
// file name built from it; an address that is taken is an http or https
// address without blanks or control characters, which stays one record line
// and reads back as itself; a desktop entry holds exactly its ten lines
// whatever its name; a purge keeps every line that is not one of the name's
// records, in its order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "launch_name.h"
#include "preference_lines.h"
#include "web_app.h"

namespace vantor {
namespace {

constexpr std::string_view kLinkFolder = "/home/me/.local/share/vantor-webapp/bin";

bool is_id_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void check_application_id(std::string_view text) {
    const auto id = application_id(text);
    VANTOR_CHECK(id.starts_with(kApplicationIdPrefix));
    VANTOR_CHECK(id.size() <= kLongestApplicationId);
    VANTOR_CHECK(desktop_file_name(text).size() <= 255);
    std::size_t element_start = 0;
    for (std::size_t i = 0; i <= id.size(); ++i) {
        if (i < id.size() && id[i] != '.') {
            VANTOR_CHECK(is_id_character(id[i]));
            continue;
        }
        VANTOR_CHECK(i > element_start);  // no empty element
        VANTOR_CHECK(!(id[element_start] >= '0' && id[element_start] <= '9'));
        element_start = i + 1;
    }
}

void check_name(std::string_view text) {
    if (web_app_name_problem(text, kLinkFolder)) return;
    VANTOR_CHECK(launch_name(std::string(kLinkFolder) + "/" + std::string(text)) == text);
    VANTOR_CHECK(text.size() <= 255 && preferences_file_name(text).size() <= 255 &&
                 web_data_folder_name(text).size() <= 255);
    for (unsigned char c : text)
        VANTOR_CHECK(c >= 0x20 && c != 0x7f && c != '/' && c != '%');

    const auto entry = desktop_entry_text({std::string(text), "https://example.org/",
                                           std::string(kLinkFolder) + "/" + std::string(text),
                                           "vantor", std::string(text)});
    const auto lines = split_lines(entry);
    VANTOR_CHECK(lines.size() == 11 && lines.back().empty());
}

void check_address(std::string_view text) {
    const auto address = web_app_address(text);
    VANTOR_CHECK(address.uri.empty() != address.problem.empty());
    if (address.uri.empty()) return;
    VANTOR_CHECK(address.uri.starts_with("http://") || address.uri.starts_with("https://"));
    for (unsigned char c : address.uri)
        VANTOR_CHECK(c > 0x20 && c != 0x7f);
    const auto lines = split_lines(address_line(address.uri, "Portal") + "\n");
    VANTOR_CHECK(lines.size() == 2);
    VANTOR_CHECK(find_records(lines, "Portal").address == address.uri);
}

void check_purge(std::string_view text) {
    const auto before = split_lines(text);
    auto after = before;
    purge_records(after, "Portal");
    std::size_t at = 0;
    for (const auto& line : before) {
        const auto kind = line_kind(line, "Portal");
        if (kind == LineKind::Address || kind == LineKind::Password) continue;
        VANTOR_CHECK(at < after.size() && after[at] == line);
        ++at;
    }
    VANTOR_CHECK(at == after.size());
}

}  // namespace
}  // namespace vantor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantor;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_application_id(text);
    check_name(text);
    check_address(text);
    check_purge(text);
    return 0;
}
