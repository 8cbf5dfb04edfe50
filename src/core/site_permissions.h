// What the sites of one launch name were allowed and denied: the kinds of
// permission a page may ask the user for, the site (origin) an answer belongs
// to, the words that ask, and the small key file that keeps the answers:
//
//     [https://mail.example.org]
//     notifications=allow
//     camera=deny
//
// One group per site, one key per kind, "allow" or "deny". Anything else in the
// file (other keys, other values, comments) is kept as it stands and counts as
// not decided.
#pragma once

#include <glib.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glib_ptr.h"

namespace vantor {

// The name of the file in the launch name's web data folder.
inline constexpr const char* kSitePermissionsFile = "permissions.ini";

// The kinds of permission a page may ask for and the user answers. Downloads
// stands for the files a page starts downloading after its first without the
// user's click or key (automatic downloads).
enum class Permission { Notifications, Camera, Microphone, Location, Screen, Downloads };

inline constexpr Permission kPermissions[] = {Permission::Notifications, Permission::Camera,
                                              Permission::Microphone,    Permission::Location,
                                              Permission::Screen,        Permission::Downloads};

// The key of a kind in the file: "notifications", "camera", "microphone",
// "location", "screen" or "downloads".
std::string_view permission_key(Permission kind);
// The kind a key names; nullopt for any other text.
std::optional<Permission> permission_named(std::string_view key);

// The site of an address, as answers are kept: "scheme://host", with ":port"
// when the port is not the scheme's own; scheme and host in lower case, an
// international host in its ASCII form, an IPv6 host in brackets. Only http
// and https addresses with a host have a site; every other address (about:,
// data:, file:, a host with blanks or control characters, no address) gives
// the empty text.
std::string site_origin(std::string_view address);

// How a site is named to the user: its host, with the port when the site has
// one ("mail.example.org", "127.0.0.1:8080", "[::1]:8080").
std::string site_name(std::string_view origin);

// The question that asks the user about kinds of one site, in plain words:
// "mail.example.org wants to show notifications", "... wants to use your camera
// and microphone", "... wants to download several files". Kinds are named in
// the order of kPermissions.
std::string permission_question(std::string_view site, const std::vector<Permission>& kinds);

// The word of the answer that refuses the question: "Block" for downloads
// alone, as browsers word it, "Deny" otherwise.
std::string_view refusal_word(const std::vector<Permission>& kinds);

// What a site captures now, in plain words, for the bar that shows it while
// it lasts: "mail.example.org is using your camera and microphone", "... is
// using your microphone and sharing your screen". Only the camera, the
// microphone and the screen are named, in the order of kPermissions; a page
// without a site is "This page".
std::string capture_notice(std::string_view site, const std::vector<Permission>& kinds);

enum class Answer { Undecided, Allow, Deny };

// The answers of the sites of one launch name, as held by its file.
class SiteAnswers {
  public:
    // No answers.
    SiteAnswers();
    // Reads the text of a file; nullopt when it is no key file (then nothing
    // may be taken from it, and it must not be replaced).
    static std::optional<SiteAnswers> parse(std::string_view text);

    SiteAnswers(SiteAnswers&&) noexcept = default;
    SiteAnswers& operator=(SiteAnswers&&) noexcept = default;

    // The answer kept for a kind of a site. "Allow" and "Deny" are read in any
    // letter case.
    Answer answer(std::string_view origin, Permission kind) const;
    // Keeps an answer; Undecided forgets it, and a site with nothing left goes.
    void set(std::string_view origin, Permission kind, Answer answer);
    // Forgets every answer of a site.
    void forget(std::string_view origin);

    // The sites whose answer for a kind is the one given, in the file's order.
    std::vector<std::string> sites(Permission kind, Answer answer) const;

    struct Entry {
        std::string origin;
        Permission kind;
        Answer answer;
    };
    // Every decided answer, site by site in the file's order.
    std::vector<Entry> entries() const;

    // The text of the file.
    std::string text() const;

  private:
    explicit SiteAnswers(GKeyFile* file);  // takes the file

    GKeyFilePtr file_;
};

}  // namespace vantor
