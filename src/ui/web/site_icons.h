// The icons of a session's pages, fetched and decoded by the program itself
// rather than by the engine's favicon database, which decodes whatever a
// site sends at its full size in this process (an 8000 x 8000 favicon costs
// a quarter of a gigabyte there). For each page it takes the icons the page
// names (or its site's /favicon.ico), best first (icon_choice.h), fetches one
// with a cap on its bytes and time, and decodes it aside at the size a window
// icon needs at most (picture.h), never whole when it is far larger. What it
// got is kept for the session, so the pages of one site fetch their icon once.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <libsoup/soup.h>

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "gobject_ptr.h"
#include "web/web_view.h"

namespace vantor {

// The longest side of a site's icon as the program keeps it, in pixels: what
// a window icon needs at most.
inline constexpr int kSiteIconSide = 256;
// The most bytes of an icon file fetched; a larger one is no icon.
inline constexpr std::size_t kLargestIconFile = 512 * 1024;

class SiteIcons {
  public:
    // Nothing is made until a page names its icons.
    SiteIcons();
    ~SiteIcons();
    SiteIcons(const SiteIcons&) = delete;
    SiteIcons& operator=(const SiteIcons&) = delete;

    // Gives the view its pages' icons from now on (WebView::set_favicon()).
    void follow(WebView& view);

  private:
    class Follower;
    friend class Follower;
    using Icon = std::shared_ptr<GdkPixbuf>;  // null: the address gave no icon

    SoupSession* session();
    // The icon fetched from an address before, if it was.
    const Icon* known(const std::string& address);
    void remember(const std::string& address, Icon icon);

    GObjectPtr<SoupSession> session_;
    std::list<std::unique_ptr<Follower>> followers_;
    std::map<std::string, Icon> icons_;
    std::list<std::string> recent_;  // addresses of icons_, the latest last
};

}  // namespace vantor
