// What a site's page says about itself, for proposing a web app of it: its
// title and the icons it names, read from the beginning of its HTML (the
// fetch stops at a bound, so the text may end anywhere). And the name a web
// app made of it is proposed under.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantor {

struct PageSummary {
    // The first <title>'s text: character references decoded, blanks
    // collapsed, trimmed; valid UTF-8. Empty when the page has none.
    std::string title;
    // Absolute http and https addresses of the icons the page names in its
    // <link rel="icon"> (also "shortcut icon", "apple-touch-icon"), the
    // largest declared size first, then the site's /favicon.ico.
    std::vector<std::string> icons;
};

// Reads the page's HTML; page_uri is the address it came from (after
// redirects), against which relative addresses (and <base href>) resolve.
PageSummary summarize_page(std::string_view html, std::string_view page_uri);

// The name proposed for a web app of a page with this title at this address:
// the title, made into a name the web app rules accept (see
// web_app_name_problem(); "/" becomes "-", "%" and control characters go,
// at most 60 characters), else the address's host without "www.", else
// "Web App".
std::string proposed_name(std::string_view title, std::string_view address,
                          std::string_view link_folder);

}  // namespace vantor
