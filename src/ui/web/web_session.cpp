#include "web/web_session.h"

#include <webkit2/webkit2.h>

#include "files.h"
#include "shared_sign_in.h"
#include "web/capture_watch.h"
#include "web/compositing.h"
#include "web/downloads.h"
#include "web/permission_policy.h"
#include "web/sandbox_check.h"
#include "web/shared_web_data.h"
#include "web/site_choices.h"
#include "web/site_icons.h"
#include "web/spell_checking.h"
#include "web/web_notifications.h"
#include "web/web_view.h"

namespace vantor {

namespace {

// The well-known identity providers, beside the program.
constexpr const char* kIdentityProvidersFile = "identity-providers";

// WebKit probes OpenGL as it makes its first context, so how pages are drawn
// is settled just before.
WebKitWebContext* new_context(WebKitWebsiteDataManager* data_manager) {
    use_compositing();
    return webkit_web_context_new_with_website_data_manager(data_manager);
}

// The web data (cookies, storage) and the cache are the user's alone. WebKit
// makes the folders as it first writes, as the umask says (readable by
// everyone, as a rule), so they are made private before it can, and made so
// when an older start left them open: its own, and those of a shared sign-in.
void keep_folders_private(const LaunchFiles& files) {
    for (const auto* folder :
         {&files.web_data, &files.web_cache, &files.session_data, &files.session_cache}) {
        if (!keep_folder_private(*folder))
            g_warning("The web data folder %s cannot be made private to you.", folder->c_str());
    }
}

}  // namespace

WebSession::WebSession(LaunchFiles files, std::string download_dir, std::string app_name,
                       const std::string& resource_dir, OpenUri open_uri)
    : files_(std::move(files)),
      app_name_(std::move(app_name)),
      settings_(files_.settings),
      data_manager_(web_data_manager(read_settings())),
      context_(adopt_ref(new_context(data_manager_.get()))),
      capture_(std::make_unique<CaptureWatch>()) {
    // The engine's favicon database stays off: the session fetches the
    // pages' icons itself, at a bounded cost (site_icons.h).
    // Before any page: the engine asks it for the kept notification answers
    // as each web process starts.
    permission_policy_ = std::make_unique<PermissionPolicy>(context_.get(), files_.permissions);
    downloads_ =
        std::make_unique<Downloads>(context_.get(), std::move(download_dir),
                                    files_.download_records, app_name_, std::move(open_uri));
    // Without the sandbox the page still shows: a system that cannot make
    // one must not cost the user the page.
    sandboxed_ = sandbox_available();
    if (sandboxed_) {
        webkit_web_context_set_sandbox_enabled(context_.get(), TRUE);
        // The web content may read the program's own files, nothing of the user's.
        webkit_web_context_add_path_to_sandbox(context_.get(), files_.web_data.c_str(), FALSE);
        if (files_.session_data != files_.web_data)
            webkit_web_context_add_path_to_sandbox(context_.get(), files_.session_data.c_str(),
                                                   FALSE);
    }
    follow_spelling_languages(context_.get());
    site_choices_ =
        std::make_unique<SiteChoices>(settings_, path_in(resource_dir, kIdentityProvidersFile));
}

WebSession::~WebSession() = default;

const LaunchFiles& WebSession::read_settings() {
    if (settings_.read() == SettingsFile::State::Damaged) {
        g_warning(
            "The settings in %s cannot be read (%s); this run goes without them and leaves "
            "the file as it is.",
            settings_.path().c_str(), settings_.problem().c_str());
    }
    if (const auto other = shared_sign_in(settings_, app_name_)) files_.sign_in_with(*other);
    keep_folders_private(files_);
    return files_;
}

std::unique_ptr<WebView> WebSession::new_view() {
    auto view = std::make_unique<WebView>(context_.get());
    attach(*view);
    // Its pages report the links the user activates; the pop-ups they open
    // report through it.
    site_choices_->activations().watch(view->get());
    return view;
}

std::unique_ptr<WebView> WebSession::related_view(WebView& opener) {
    auto view = WebView::related_to(opener);
    attach(*view);
    return view;
}

void WebSession::attach(WebView& view) {
    if (!site_icons_) site_icons_ = std::make_unique<SiteIcons>();
    site_icons_->follow(view);
    capture_->follow(view);
    view.set_notification_handler([this, &view](WebKitNotification* notification) {
        notifications().show(view, notification);
    });
}

WebNotifications& WebSession::notifications() {
    if (!notifications_) notifications_ = std::make_unique<WebNotifications>(app_name_);
    return *notifications_;
}

}  // namespace vantor
