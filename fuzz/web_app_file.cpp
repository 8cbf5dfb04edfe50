// Guards the two readers of text from elsewhere that the Web Apps window and
// vantor-webapp import trust: the web-app file and a site's page. Checks: no
// crash and no undefined behaviour; a web-app file is read as one, or refused
// with a reason, never both; what is read writes back to a file that reads as
// the same web app, and writing that gives the same text again; a page's
// title is valid UTF-8 without control characters or blanks at its ends; its
// icons are http or https addresses, the site's /favicon.ico last; and the
// name proposed for it is one the web app rules take.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "page_summary.h"
#include "web_app.h"
#include "web_app_file.h"

namespace vantor {
namespace {

constexpr std::string_view kLinkFolder = "/home/me/.local/share/vantor-webapp/bin";
constexpr std::string_view kPage = "https://mail.example.org/app/inbox";

bool same(const WebAppFile& one, const WebAppFile& other) {
    if (one.name != other.name || one.address != other.address || one.icon_png != other.icon_png ||
        one.settings.size() != other.settings.size())
        return false;
    for (std::size_t i = 0; i < one.settings.size(); ++i) {
        if (one.settings[i].name != other.settings[i].name ||
            one.settings[i].values != other.settings[i].values)
            return false;
    }
    return true;
}

void check_web_app_file(std::string_view text) {
    const auto read = read_web_app_file(text);
    VANTOR_CHECK(read.file.has_value() == read.problem.empty());
    if (!read.file) return;
    const auto written = web_app_file_text(*read.file);
    const auto again = read_web_app_file(written);
    VANTOR_CHECK(again.file.has_value());
    VANTOR_CHECK(same(*read.file, *again.file));
    VANTOR_CHECK(web_app_file_text(*again.file) == written);
}

void check_page(std::string_view text) {
    const auto summary = summarize_page(text, kPage);
    const auto& title = summary.title;
    VANTOR_CHECK(g_utf8_validate(title.data(), static_cast<gssize>(title.size()), nullptr));
    for (unsigned char c : title)
        VANTOR_CHECK(c >= 0x20 && c != 0x7f);
    VANTOR_CHECK(title.empty() || (title.front() != ' ' && title.back() != ' '));
    VANTOR_CHECK(!summary.icons.empty() &&
                 summary.icons.back() == "https://mail.example.org/favicon.ico");
    for (const auto& icon : summary.icons)
        VANTOR_CHECK(icon.starts_with("http://") || icon.starts_with("https://"));
    const auto name = proposed_name(title, kPage, kLinkFolder);
    VANTOR_CHECK(!web_app_name_problem(name, kLinkFolder));
}

}  // namespace
}  // namespace vantor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantor;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_web_app_file(text);
    check_page(text);
    return 0;
}
