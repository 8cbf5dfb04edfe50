// What a site proposes for a web app made of it: the title of its page and
// its icon, fetched in the background. One GET for the page and one for each
// icon tried, each with a time-out and a cap on what is read, certificates
// checked; the icon is decoded on a worker thread within icon_image.h's
// bounds. A site that cannot be reached gives a reason, never a wait: the
// whole look-up ends within kSecondsForLookUp.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "icon_image.h"

namespace vantor {

// A site that has not answered by then is given up.
inline constexpr unsigned kSecondsForLookUp = 15;
// What is read of a page: the title and icons are at its beginning.
inline constexpr std::size_t kLargestPage = std::size_t{512} << 10;
// What is read of an icon; a larger one is refused.
inline constexpr std::size_t kLargestSiteIcon = std::size_t{1} << 20;

struct SiteProposal {
    bool reached = false;      // the site answered
    std::string problem;       // why it could not be reached, for the user
    std::string title;         // the page's title; empty when it has none
    IconImage icon;            // the first of its icons that could be read
    std::string icon_uri;      // where that icon came from
    std::string icon_problem;  // why the icons it names were refused, when none was read
};

class SitePreview {
  public:
    SitePreview();
    ~SitePreview();
    SitePreview(const SitePreview&) = delete;
    SitePreview& operator=(const SitePreview&) = delete;

    // Looks up the page at uri (an http or https address); done is called
    // once, on the main loop, unless the look-up is cancelled first. A new
    // look-up cancels the one before.
    void look_up(const std::string& uri, std::function<void(SiteProposal)> done);
    void cancel();
    bool busy() const { return current_ != nullptr; }

  private:
    struct LookUp;
    std::shared_ptr<LookUp> current_;
};

}  // namespace vantor
