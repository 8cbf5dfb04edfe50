/*
 * Keeps a web app's per-site permission answers and builds the wording shown when sites ask.
 * site_origin reduces addresses to origins; SiteAnswers stores answers in a GKeyFile with one
 * group per origin, brackets percent-encoded in group names, and one key per permission kind named
 * by the kKeys table. Values are the words allow or deny; clearing an answer deletes its key and
 * any emptied group, and text() serialises the whole file, keeping comments it was loaded with.
 */
#include "site_permissions.h"

#include <algorithm>

#include "text.h"

namespace vantor {

namespace {

struct KindKey {
    Permission kind;
    std::string_view key;
};

// The one mapping between permission kinds and their key names; permission_key, permission_named
// and entries() all walk it, and entries() reports a site's answers in this order.
constexpr KindKey kKeys[] = {
    {Permission::Notifications, "notifications"},
    {Permission::Camera, "camera"},
    {Permission::Microphone, "microphone"},
    {Permission::Location, "location"},
    {Permission::Screen, "screen"},
    {Permission::Downloads, "downloads"},
};

constexpr std::string_view kAllow = "allow";
constexpr std::string_view kDeny = "deny";

// A host as a site may have it: a DNS name in ASCII (an international one is
// given in its ASCII form by the parser), an IPv4 address, or an IPv6 address
// (which alone may hold colons). Anything else, percent-decoded blanks or
// control characters say, is no host of a site.
bool plain_host(std::string_view host, bool& ipv6) {
    if (host.empty()) return false;
    // Only an IPv6 literal holds a colon, so one colon switches the whole host to letters, digits,
    // colons and dots.
    ipv6 = host.find(':') != std::string_view::npos;
    for (const char c : host) {
        const bool letter_or_digit = g_ascii_isalnum(c);
        const bool allowed = ipv6 ? letter_or_digit || c == ':' || c == '.'
                                  : letter_or_digit || c == '-' || c == '.' || c == '_';
        if (!allowed) return false;
    }
    return true;
}

// GKeyFile group names may hold neither "[" nor "]", which an IPv6 site
// does: they are kept percent-encoded in the file.
std::string group_of(std::string_view origin) {
    std::string group;
    for (const char c : origin) {
        // An origin with a control character gets the empty group, which every caller treats as no
        // site.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "";
        if (c == '[') {
            group += "%5B";
        } else if (c == ']') {
            group += "%5D";
        } else {
            group += c;
        }
    }
    return group;
}

std::string origin_of(std::string_view group) {
    std::string origin;
    for (std::size_t i = 0; i < group.size(); ++i) {
        const auto rest = group.substr(i);
        // Both hex cases are undone, so a hand-edited "%5b" still reads as "["; any other text is
        // copied as it is.
        if (rest.starts_with("%5B") || rest.starts_with("%5b")) {
            origin += '[';
            i += 2;
        } else if (rest.starts_with("%5D") || rest.starts_with("%5d")) {
            origin += ']';
            i += 2;
        } else {
            origin += group[i];
        }
    }
    return origin;
}

Answer answer_of(const char* value) {
    if (value == nullptr) return Answer::Undecided;
    const auto text = trim(value);
    // The length check makes the match exact apart from case and surrounding blanks: " Allow " is
    // Allow, "allowed" is Undecided.
    if (text.size() == kAllow.size() && find_ascii_nocase(text, kAllow) == 0) return Answer::Allow;
    if (text.size() == kDeny.size() && find_ascii_nocase(text, kDeny) == 0) return Answer::Deny;
    return Answer::Undecided;
}

}  // namespace

std::string_view permission_key(Permission kind) {
    for (const auto& [each, key] : kKeys) {
        if (each == kind) return key;
    }
    // A kind missing from kKeys gets an empty key.
    return {};
}

std::optional<Permission> permission_named(std::string_view key) {
    for (const auto& [kind, each] : kKeys) {
        if (each == key) return kind;
    }
    return std::nullopt;
}

std::string site_origin(std::string_view address) {
    if (address.find('\0') != std::string_view::npos) return "";
    const std::string text(address);
    GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (uri == nullptr) return "";
    const std::string scheme = lower(g_uri_get_scheme(uri));
    const char* host = g_uri_get_host(uri);
    const int port = g_uri_get_port(uri);
    std::string origin;
    bool ipv6 = false;
    // Only http and https addresses with a plain host give an origin; any other address yields the
    // empty string.
    if ((scheme == "http" || scheme == "https") && host != nullptr && plain_host(host, ipv6)) {
        origin = scheme + "://";
        // GUri gives an IPv6 host back without its brackets, so they are put back here.
        origin += ipv6 ? concat({"[", lower(host), "]"}) : lower(host);
        const int own_port = scheme == "http" ? 80 : 443;
        if (port > 0 && port != own_port) origin.append(":").append(std::to_string(port));
    }
    g_uri_unref(uri);
    return origin;
}

std::string site_name(std::string_view origin) {
    const auto start = origin.find("://");
    // Drops the scheme and "://"; text without them comes back unchanged.
    return std::string(start == std::string_view::npos ? origin : origin.substr(start + 3));
}

std::string permission_question(std::string_view site, const std::vector<Permission>& kinds) {
    const auto asks = [&](Permission kind) {
        for (const auto each : kinds) {
            if (each == kind) return true;
        }
        return false;
    };
    std::vector<std::string> wants;
    if (asks(Permission::Notifications)) wants.emplace_back("show notifications");
    // Camera and microphone asked together make one phrase; a kind listed twice adds nothing,
    // since each is tested only for presence.
    if (asks(Permission::Camera) && asks(Permission::Microphone)) {
        wants.emplace_back("use your camera and microphone");
    } else if (asks(Permission::Camera)) {
        wants.emplace_back("use your camera");
    } else if (asks(Permission::Microphone)) {
        wants.emplace_back("use your microphone");
    }
    if (asks(Permission::Location)) wants.emplace_back("know your location");
    if (asks(Permission::Screen)) wants.emplace_back("share your screen");
    if (asks(Permission::Downloads)) wants.emplace_back("download several files");

    std::string question(site);
    if (wants.empty()) return question + " asks for a permission";
    question += " wants to ";
    for (std::size_t i = 0; i < wants.size(); ++i) {
        // Phrases are joined as "a, b and c": Notifications with Location give "example.com wants
        // to show notifications and know your location".
        if (i > 0) question += i + 1 == wants.size() ? " and " : ", ";
        question += wants[i];
    }
    return question;
}

std::string_view refusal_word(const std::vector<Permission>& kinds) {
    // "Block" is used only when every kind is Downloads; an empty list gets "Deny".
    const bool downloads_alone =
        !kinds.empty() && std::all_of(kinds.begin(), kinds.end(), [](Permission kind) {
            return kind == Permission::Downloads;
        });
    return downloads_alone ? "Block" : "Deny";
}

std::string capture_notice(std::string_view site, const std::vector<Permission>& kinds) {
    const auto has = [&](Permission kind) {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };
    std::string devices;
    if (has(Permission::Camera)) devices = "camera";
    if (has(Permission::Microphone)) devices += devices.empty() ? "microphone" : " and microphone";
    std::vector<std::string> doing;
    if (!devices.empty()) doing.push_back("using your " + devices);
    if (has(Permission::Screen)) doing.emplace_back("sharing your screen");

    std::string notice = site.empty() ? std::string("This page") : std::string(site);
    // Only camera, microphone and screen count, so doing holds two phrases at most and front and
    // back cover them: camera with screen gives "example.com is using your camera and sharing your
    // screen".
    if (doing.empty()) return notice + " captures nothing";
    notice += " is " + doing.front();
    if (doing.size() > 1) notice += " and " + doing.back();
    return notice;
}

SiteAnswers::SiteAnswers() : SiteAnswers(g_key_file_new()) {
    g_key_file_set_comment(file_.get(), nullptr, nullptr,
                           " What this web app's sites were allowed (allow) and denied (deny).\n"
                           " Delete this file to be asked again.",
                           nullptr);
}

SiteAnswers::SiteAnswers(GKeyFile* file) : file_(file) {}

std::optional<SiteAnswers> SiteAnswers::parse(std::string_view text) {
    // Keeping comments lets text() write them back; text GKeyFile cannot load gives nullopt.
    SiteAnswers answers(g_key_file_new());
    if (!g_key_file_load_from_data(answers.file_.get(), text.data(), text.size(),
                                   G_KEY_FILE_KEEP_COMMENTS, nullptr)) {
        return std::nullopt;
    }
    return answers;
}

Answer SiteAnswers::answer(std::string_view origin, Permission kind) const {
    const auto group = group_of(origin);
    if (group.empty()) return Answer::Undecided;
    const GText value(g_key_file_get_value(file_.get(), group.c_str(),
                                           std::string(permission_key(kind)).c_str(), nullptr));
    // A missing group or key gives a null value, which answer_of reads as Undecided.
    return answer_of(value.get());
}

void SiteAnswers::set(std::string_view origin, Permission kind, Answer answer) {
    const auto group = group_of(origin);
    if (group.empty()) return;
    const std::string key(permission_key(kind));
    // Undecided is stored as no key at all, and a group left with no keys is removed as well.
    if (answer == Answer::Undecided) {
        g_key_file_remove_key(file_.get(), group.c_str(), key.c_str(), nullptr);
        gsize left = 0;
        GTextList keys(g_key_file_get_keys(file_.get(), group.c_str(), &left, nullptr));
        if (keys && left == 0) g_key_file_remove_group(file_.get(), group.c_str(), nullptr);
        return;
    }
    const std::string value(answer == Answer::Allow ? kAllow : kDeny);
    // Answers are always written as the lower-case words, whatever case a hand-edited file used.
    g_key_file_set_value(file_.get(), group.c_str(), key.c_str(), value.c_str());
}

void SiteAnswers::forget(std::string_view origin) {
    const auto group = group_of(origin);
    if (!group.empty()) g_key_file_remove_group(file_.get(), group.c_str(), nullptr);
}

std::vector<std::string> SiteAnswers::sites(Permission kind, Answer answer) const {
    std::vector<std::string> found;
    for (const auto& entry : entries()) {
        if (entry.kind == kind && entry.answer == answer) found.push_back(entry.origin);
    }
    return found;
}

std::vector<SiteAnswers::Entry> SiteAnswers::entries() const {
    std::vector<Entry> found;
    GTextList groups(g_key_file_get_groups(file_.get(), nullptr));
    // Group names are decoded back to origins, and a value that is neither allow nor deny is left
    // out.
    for (gchar** group = groups.get(); group != nullptr && *group != nullptr; ++group) {
        const auto origin = origin_of(*group);
        for (const auto& [kind, key] : kKeys) {
            const GText value(
                g_key_file_get_value(file_.get(), *group, std::string(key).c_str(), nullptr));
            const auto answer = answer_of(value.get());
            if (answer != Answer::Undecided) found.push_back({origin, kind, answer});
        }
    }
    return found;
}

std::string SiteAnswers::text() const {
    gsize length = 0;
    const GText data(g_key_file_to_data(file_.get(), &length, nullptr));
    return data ? std::string(data.get(), length) : std::string();
}

}  // namespace vantor
