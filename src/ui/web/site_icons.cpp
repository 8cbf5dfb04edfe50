/*
 * Finds and shows the favicons of web views, and caches them per icon address for the session. One
 * Follower per view reacts to the page's icon links: it ranks candidate addresses, takes each from
 * the cache, a data URI or an HTTP fetch, decodes it off the main thread, and stops at the first
 * that yields an icon. A generation counter discards answers for lists that have been replaced.
 * Found and failed icons are both cached, and past a fixed count the least recently used address
 * is dropped.
 */
#include "web/site_icons.h"

#include <gdkmm/pixbuf.h>
#include <sigc++/trackable.h>

#include <algorithm>
#include <optional>

#include "background.h"
#include "icon_choice.h"
#include "picture.h"
#include "site_permissions.h"
#include "system/config.h"
#include "system/http_get.h"

namespace vantor {

namespace {

// Icons of how many addresses a session keeps, found or not.
constexpr std::size_t kKeptIcons = 32;
// Bounds each fetch and also the shared session's timeout.
constexpr unsigned kFetchSeconds = 10;

}  // namespace

// Fetches the icons of one view's pages, one address after another until
// one gives an icon; a page that names other icons starts again.
class SiteIcons::Follower : public sigc::trackable {
  public:
    // Keeps only a weak handle from presence(), so a view destroyed first is noticed rather than
    // used.
    Follower(SiteIcons& icons, WebView& view) : icons_(icons), view_(view.presence()) {
        view.signal_icon_links().connect(sigc::mem_fun(*this, &Follower::on_icon_links));
        view.signal_page_changed().connect(sigc::mem_fun(*this, &Follower::on_page_changed));
    }

    bool view_gone() const {
        const auto view = view_.lock();
        // The view counts as gone both when the handle has expired and when it still exists but
        // holds null.
        return !view || *view == nullptr;
    }

  private:
    WebView* view() const {
        const auto view = view_.lock();
        return view ? *view : nullptr;
    }

    void on_page_changed() {
        // Another site's page has none of this one's icon, until it names its own.
        WebView* shown = view();
        // Clears the icon only when the new page's origin differs from the one whose icon is
        // shown, so moving between pages of the same site keeps it.
        if (shown != nullptr && site_origin(shown->uri()) != icon_origin_ && shown->favicon()) {
            shown->set_favicon({});
        }
    }

    void on_icon_links(std::vector<IconLink> links) {
        WebView* shown = view();
        if (shown == nullptr) return;
        page_origin_ = site_origin(shown->uri());
        // A new list replaces the old one: bumping generation_ makes the old list's callbacks
        // return, and resetting request_ drops its fetch.
        candidates_ = icon_candidates(links, shown->uri(), kSiteIconSide);
        ++generation_;
        request_.reset();
        try_candidate(0);
    }

    void try_candidate(std::size_t index) {
        request_.reset();
        // Running past the end leaves whatever icon the view already shows.
        if (index >= candidates_.size()) return;
        const auto& address = candidates_[index];
        if (const Icon* known = icons_.known(address)) {
            // A cached null means the address failed before, so it is skipped without fetching.
            if (*known) {
                show(*known);
            } else {
                try_candidate(index + 1);
            }
            return;
        }
        // data addresses are decoded here without a fetch; one that cannot be decoded passes empty
        // bytes on to decode.
        if (address.starts_with("data:") || address.starts_with("DATA:")) {
            GBytesPtr data(soup_uri_decode_data_uri(address.c_str(), nullptr));
            gsize size = 0;
            const auto* bytes =
                data ? static_cast<const char*>(g_bytes_get_data(data.get(), &size)) : nullptr;
            decode(index, bytes != nullptr ? std::string(bytes, size) : std::string());
            return;
        }
        request_ = std::make_unique<HttpGet>(
            icons_.session(), address, kLargestIconFile, false, kFetchSeconds,
            [this, index, generation = generation_](std::optional<std::string> body) {
                // A reply for a replaced list is dropped, because candidates_ and index would no
                // longer match it.
                if (generation != generation_) return;
                if (!body) {
                    // A failed fetch is cached as no icon, so other views in the session skip the
                    // address too.
                    icons_.remember(candidates_[index], nullptr);
                    try_candidate(index + 1);
                    return;
                }
                decode(index, std::move(*body));
            });
    }

    // Aside: even at a bounded size, decoding takes a moment the window
    // should not wait for.
    void decode(std::size_t index, std::string bytes) {
        run_in_background<Icon>(
            [bytes = std::move(bytes)] {
                auto picture = read_picture(bytes, kSiteIconSide);
                // The pixbuf's reference moves into the Icon, whose deleter releases it when the
                // last copy goes.
                return Icon(picture.pixbuf.release(), [](GdkPixbuf* p) {
                    if (p != nullptr) g_object_unref(p);
                });
            },
            sigc::track_obj(
                [this, index, generation = generation_](Icon icon) {
                    if (generation != generation_) return;
                    icons_.remember(candidates_[index], icon);
                    if (icon) {
                        show(icon);
                    } else {
                        try_candidate(index + 1);
                    }
                },
                *this));
    }

    void show(const Icon& icon) {
        WebView* shown = view();
        if (shown == nullptr) return;
        // Records the origin the shown icon belongs to, which on_page_changed compares against.
        icon_origin_ = page_origin_;
        // Passing true to wrap takes a new reference, so the view and the cache each hold their
        // own.
        shown->set_favicon(Glib::wrap(icon.get(), true));
    }

    SiteIcons& icons_;
    std::weak_ptr<WebView*> view_;
    std::vector<std::string> candidates_;
    std::string page_origin_;  // of the page whose icons are fetched
    std::string icon_origin_;  // of the page whose icon the view shows
    unsigned generation_ = 0;  // a new list of icons makes older answers moot
    std::unique_ptr<HttpGet> request_;
};

SiteIcons::SiteIcons() = default;

SiteIcons::~SiteIcons() = default;

void SiteIcons::follow(WebView& view) {
    // Followers of destroyed views are pruned only here, when another view is followed.
    followers_.remove_if([](const auto& follower) { return follower->view_gone(); });
    followers_.push_back(std::make_unique<Follower>(*this, view));
}

SoupSession* SiteIcons::session() {
    // The session is created on the first fetch and reused by every follower.
    if (!session_) {
        const std::string user_agent = std::string("Vantor/") + kShortVersion;
        session_ = adopt_ref(soup_session_new_with_options("user-agent", user_agent.c_str(),
                                                           "timeout", kFetchSeconds, nullptr));
    }
    return session_.get();
}

const SiteIcons::Icon* SiteIcons::known(const std::string& address) {
    const auto found = icons_.find(address);
    if (found == icons_.end()) return nullptr;
    // A lookup moves the address to the back of recent_, making it the last to be evicted.
    recent_.remove(address);
    recent_.push_back(address);
    return &found->second;
}

void SiteIcons::remember(const std::string& address, Icon icon) {
    // Replacing an existing entry leaves its place in recent_ unchanged.
    if (icons_.count(address) == 0) recent_.push_back(address);
    icons_[address] = std::move(icon);
    // Evicts from the front, the least recently used; for example, remembering a 33rd address
    // drops the oldest of the 32.
    while (recent_.size() > kKeptIcons) {
        icons_.erase(recent_.front());
        recent_.pop_front();
    }
}

}  // namespace vantor
