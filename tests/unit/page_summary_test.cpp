// Guards what the Web Apps window proposes from a site's page: the title as a
// reader sees it (references decoded, blanks collapsed, never a "title" inside
// a script or comment), the icons it names resolved against the page (or its
// <base>), largest first, only http and https, then /favicon.ico; and a name
// made of the title that the web app rules accept, else the host.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "page_summary.h"
#include "web_app.h"

namespace vantor {
namespace {

using Icons = std::vector<std::string>;

// One page's HTML with the title and icon list that summarize_page should give for it; name
// becomes the generated test name, and PrintTo prints only that name so a failure does not dump
// the whole HTML.
struct PageCase {
    const char* name;
    std::string html;
    std::string title;
    Icons icons;
    friend void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }
};

class PageSummaryOf : public testing::TestWithParam<PageCase> {};

TEST_P(PageSummaryOf, GivesTheTitleAndTheIconsBestFirst) {
    const auto summary = summarize_page(GetParam().html, "https://mail.example.org/app/inbox");
    EXPECT_EQ(summary.title, GetParam().title);
    EXPECT_EQ(summary.icons, GetParam().icons);
}

// The last entry of every expected icon list: it follows whatever the page names, and
// TheSiteIconOnce expects it only once when the page itself names /favicon.ico.
const std::string kFavicon = "https://mail.example.org/favicon.ico";

// The expected lists fix the ranking: sizes=any first, then the apple-touch-icon, then the 16x16
// 64x64 icon, then the icon with no sizes. An unclosed attribute quote drops that link but keeps
// the title read before it. In OnlyWebAddresses the data:, javascript:, empty-href and stylesheet
// links give nothing, while &#104;ttp is decoded before the scheme check and gives an http icon.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageSummaryOf,
    testing::Values(
        PageCase{"NothingButTheSiteIcon", "<p>hello", "", {kFavicon}},
        PageCase{"TitleWithReferencesAndBlanks",
                 "<TITLE lang=en>\n  Mail &amp; Calendar &#8212;&#x20;Inbox&nbsp;(3) </TITLE>",
                 "Mail & Calendar \u2014 Inbox (3)",
                 {kFavicon}},
        PageCase{"UnknownReferenceStays",
                 "<title>a &bogus; b &#0; c</title>",
                 "a &bogus; b &#0; c",
                 {kFavicon}},
        PageCase{"FirstTitleCounts", "<title>One</title><title>Two</title>", "One", {kFavicon}},
        PageCase{"NoTitleInScriptsOrComments",
                 "<script>var s = '<title>no</title>';</script><!-- <title>no</title> -->"
                 "<title>yes</title>",
                 "yes",
                 {kFavicon}},
        PageCase{"TitleCutByTheReadBound", "<title>Half a ti", "Half a ti", {kFavicon}},
        PageCase{"TitleNotUtf8", "<title>caf\xe9</title>", "caf\uFFFD", {kFavicon}},
        PageCase{"IconsLargestFirstRelativeResolved",
                 "<link rel=icon href=small.png>"
                 "<link rel='shortcut icon' href=\"/s/medium.png\" sizes=\"16x16 64x64\">"
                 "<link rel=apple-touch-icon href=//cdn.example.net/touch.png>"
                 "<link rel=\"ICON\" type=image/svg+xml href=\"/any.svg\" sizes=any>",
                 "",
                 {"https://mail.example.org/any.svg", "https://cdn.example.net/touch.png",
                  "https://mail.example.org/s/medium.png", "https://mail.example.org/app/small.png",
                  kFavicon}},
        PageCase{"BaseMovesRelativeIcons",
                 "<base href=\"https://static.example.org/v2/\"><link rel=icon href=i.png>",
                 "",
                 {"https://static.example.org/v2/i.png", kFavicon}},
        PageCase{"OnlyWebAddresses",
                 "<link rel=icon href=\"data:image/png;base64,AAAA\">"
                 "<link rel=icon href=\"javascript:x()\"><link rel=icon href=\"\">"
                 "<link rel=stylesheet href=a.css><link rel=icon href=\"&#104;ttp://x.example/i\">",
                 "",
                 {"http://x.example/i", kFavicon}},
        PageCase{"TheSiteIconOnce", "<link rel=icon href=/favicon.ico>", "", {kFavicon}},
        PageCase{"UnclosedTagEndsTheReading",
                 "<title>t</title><link rel=icon href=\"a.png",
                 "t",
                 {kFavicon}}),
    [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// A page title and address with the exact name proposed_name should return for them.
struct NameCase {
    const char* name;
    std::string title;
    std::string address;
    std::string proposed;
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

class ProposedName : public testing::TestWithParam<NameCase> {};

// Each proposal is checked twice: against the expected text, and by web_app_name_problem with the
// same links directory, so every expected name here is also one the rules accept.
TEST_P(ProposedName, IsOneTheRulesAccept) {
    // The same directory goes to proposed_name and to the rule check, so both judge the name
    // against one place.
    const std::string links = "/home/me/.local/share/vantor-webapp/bin";
    const auto name = proposed_name(GetParam().title, GetParam().address, links);
    EXPECT_EQ(name, GetParam().proposed);
    EXPECT_EQ(web_app_name_problem(name, links), std::nullopt) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Titles, ProposedName,
    testing::Values(
        NameCase{"TheTitle", "Team Chat", "https://chat.example.org/", "Team Chat"},
        NameCase{"SlashesAndPercent", "Inbox/Work 100% done", "https://x.example/",
                 "Inbox-Work 100 done"},
        NameCase{"LeadingDots", "...Hidden", "https://x.example/", "Hidden"},
        NameCase{"LongTitleCutAtACharacter", std::string(58, 'a') + "\u00e9\u00e9\u00e9",
                 "https://x.example/", std::string(58, 'a') + "\u00e9\u00e9"},
        NameCase{"NoTitleTheHost", "", "https://www.mail.example.org/inbox", "mail.example.org"},
        NameCase{"RefusedTitleTheHost", "setup.exe download", "https://files.example/",
                 "files.example"},
        NameCase{"NothingAtAll", " ", "not an address", "Web App"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantor
