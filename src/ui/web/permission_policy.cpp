/*
 * Decides what each WebKit permission request of a page gets. kind_of sorts the request into a
 * handling and the kinds the user would be asked about, and consider combines that with the
 * answers kept for the page's site origin. Every path that reads kept answers calls refresh first,
 * so the store's file decides. remember refreshes, sets, writes and then emits answers_changed.
 * The web context gets the kept notification answers as lists of allowed and denied origins when
 * it asks for them, and state maps navigator.permissions.query names to kept answers through
 * kQueryNames.
 */
#include "web/permission_policy.h"

#include <glib.h>
#include <webkit2/webkit2.h>

#include <algorithm>

namespace vantor {

namespace {

// How a kind of request is treated.
enum class Handling {
    // consider looks up the kept answer through kept_answer; Undecided means the user is asked.
    Ask,               // the user answers, once per site
    AskEveryTime,      // the user answers, and nothing is kept
    Allow,             // harmless: allowed without asking
    AllowWithCapture,  // allowed when the site may use the camera or microphone
    Refuse,
};

// kinds is empty for Allow, AllowWithCapture and most Refuse results, so kept_answer would give
// Undecided for them.
struct RequestKind {
    Handling handling;
    std::vector<Permission> kinds;  // what the user is asked about
};

RequestKind kind_of(WebKitPermissionRequest* request) {
    if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request))
        return {Handling::Ask, {Permission::Notifications}};
    if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request))
        return {Handling::Ask, {Permission::Location}};
    // The display check comes before the video and audio checks, so a screen shared with audio
    // yields only Screen and is never kept.
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        // A screen shared with its sound is still the screen.
        if (webkit_user_media_permission_is_for_display_device(media))
            return {Handling::AskEveryTime, {Permission::Screen}};
        std::vector<Permission> kinds;
        if (webkit_user_media_permission_is_for_video_device(media))
            kinds.push_back(Permission::Camera);
        if (webkit_user_media_permission_is_for_audio_device(media))
            kinds.push_back(Permission::Microphone);
        // Video and audio gives {Camera, Microphone} with Ask; a media request for neither is
        // refused.
        return {kinds.empty() ? Handling::Refuse : Handling::Ask, kinds};
    }
    // Browsers lock the pointer for a page without asking; Escape unlocks it.
    if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) return {Handling::Allow, {}};
    // The names of the capture devices, as browsers give them once a site may
    // capture; without, the page still sees the devices, unnamed.
    if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return {Handling::AllowWithCapture, {}};
    return {Handling::Refuse, {}};
}

struct Named {
    std::string_view name;
    Permission kind;
};

// The names of navigator.permissions.query that the user's answers decide.
constexpr Named kQueryNames[] = {
    {"notifications", Permission::Notifications},
    {"geolocation", Permission::Location},
    {"camera", Permission::Camera},
    {"microphone", Permission::Microphone},
};

}  // namespace

PermissionPolicy::PermissionPolicy(WebKitWebContext* context, std::string file_path)
    : store_(std::move(file_path)),
      initialize_notification_permissions_(
          context, "initialize-notification-permissions",
          G_CALLBACK(&PermissionPolicy::on_initialize_notification_permissions), this) {
    refresh();
}

PermissionPolicy::~PermissionPolicy() = default;

void PermissionPolicy::on_initialize_notification_permissions(WebKitWebContext* context,
                                                              gpointer self) {
    auto* policy = static_cast<PermissionPolicy*>(self);
    policy->refresh();
    // The list is built by prepending and then reversed, so it keeps the order sites() gives; each
    // origin is created here and unreferenced after the call.
    const auto origins = [&](Answer answer) {
        GList* list = nullptr;
        for (const auto& site : policy->answers_.sites(Permission::Notifications, answer))
            list = g_list_prepend(list, webkit_security_origin_new_for_uri(site.c_str()));
        return g_list_reverse(list);
    };
    GList* allowed = origins(Answer::Allow);
    GList* denied = origins(Answer::Deny);
    webkit_web_context_initialize_notification_permissions(context, allowed, denied);
    g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
    g_list_free_full(denied, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

// A successful read replaces this run's answers and rearms the warning, so a later failure is
// reported once more; repeated failures warn only once.
void PermissionPolicy::refresh() {
    if (auto read = store_.read()) {
        answers_ = std::move(*read);
        warned_ = false;
        return;
    }
    if (!warned_) {
        g_warning(
            "The permission answers in %s cannot be read; this run keeps its own answers "
            "and leaves the file as it is.",
            store_.path().c_str());
        warned_ = true;
    }
}

PermissionPolicy::Verdict PermissionPolicy::consider(WebKitPermissionRequest* request,
                                                     const std::string& page_uri) {
    const auto kind = kind_of(request);
    PermissionQuestion question{site_origin(page_uri), kind.kinds};
    // A page with no site origin is denied before its handling is looked at, even for pointer
    // lock.
    if (question.origin.empty()) return {Answer::Deny, question};
    switch (kind.handling) {
        case Handling::Allow:
            return {Answer::Allow, question};
        case Handling::Refuse:
            return {Answer::Deny, question};
        // Allowed when either device is kept as allowed: camera Allow with microphone Undecided
        // gives Allow.
        case Handling::AllowWithCapture: {
            refresh();
            const bool capture =
                answers_.answer(question.origin, Permission::Camera) == Answer::Allow ||
                answers_.answer(question.origin, Permission::Microphone) == Answer::Allow;
            return {capture ? Answer::Allow : Answer::Deny, question};
        }
        // The store is not read, so an answer kept for Screen never counts.
        case Handling::AskEveryTime:
            return {Answer::Undecided, question};
        case Handling::Ask:
            break;
    }
    refresh();
    return {kept_answer(question), question};
}

// Asks about Downloads alone, so the result follows that one kept answer.
PermissionPolicy::Verdict PermissionPolicy::consider_downloads(const std::string& page_uri) {
    PermissionQuestion question{site_origin(page_uri), {Permission::Downloads}};
    if (question.origin.empty()) return {Answer::Deny, question};
    refresh();
    return {kept_answer(question), question};
}

bool PermissionPolicy::keeps(const PermissionQuestion& question) {
    return std::find(question.kinds.begin(), question.kinds.end(), Permission::Screen) ==
           question.kinds.end();
}

// Any Deny wins over the rest: camera Allow with microphone Deny gives Deny, while camera Allow
// with microphone Undecided gives Undecided.
Answer PermissionPolicy::kept_answer(const PermissionQuestion& question) const {
    if (question.kinds.empty() || !keeps(question)) return Answer::Undecided;
    bool all_allowed = true;
    for (const auto kind : question.kinds) {
        const auto answer = answers_.answer(question.origin, kind);
        if (answer == Answer::Deny) return Answer::Deny;
        all_allowed = all_allowed && answer == Answer::Allow;
    }
    return all_allowed ? Answer::Allow : Answer::Undecided;
}

void PermissionPolicy::remember(const PermissionQuestion& question, Answer answer) {
    // Taken from the file first, so answers another copy wrote meanwhile stay.
    refresh();
    // Each kind of the question gets the same answer for the origin.
    for (const auto kind : question.kinds)
        answers_.set(question.origin, kind, answer);
    // A file that cannot be read is refused by the store: the answer then
    // holds for this run only.
    store_.write(answers_);
    // Emitted even when the store refuses the write, so windows act on the answer held for this
    // run.
    answers_changed_.emit();
}

std::optional<WebView::PermissionState> PermissionPolicy::state(std::string_view name,
                                                                const std::string& page_uri) {
    // A name not in kQueryNames, or a page with no site origin, gives nullopt.
    const auto named = std::find_if(std::begin(kQueryNames), std::end(kQueryNames),
                                    [&](const Named& each) { return each.name == name; });
    const auto origin = site_origin(page_uri);
    if (named == std::end(kQueryNames) || origin.empty()) return std::nullopt;
    refresh();
    switch (answers_.answer(origin, named->kind)) {
        case Answer::Allow:
            return WebView::PermissionState::Granted;
        case Answer::Deny:
            return WebView::PermissionState::Denied;
        // An undecided kept answer also gives nullopt, which WebKit reports as prompt.
        case Answer::Undecided:
            break;
    }
    return std::nullopt;
}

}  // namespace vantor
