#include "web/web_session.h"

#include <webkit2/webkit2.h>

#include "web/capture_watch.h"
#include "web/compositing.h"
#include "web/downloads.h"
#include "web/permission_policy.h"
#include "web/sandbox_check.h"
#include "web/spell_checking.h"
#include "web/web_notifications.h"
#include "web/web_view.h"

namespace vantor {

namespace {

// WebKit probes OpenGL as it makes its first context, so how pages are drawn
// is settled just before.
WebKitWebContext* new_context(WebKitWebsiteDataManager* data_manager) {
    use_compositing();
    return webkit_web_context_new_with_website_data_manager(data_manager);
}

}  // namespace

WebSession::WebSession(LaunchFiles files, std::string download_dir, std::string app_name,
                       OpenUri open_uri)
    : files_(std::move(files)),
      app_name_(std::move(app_name)),
      data_manager_(adopt_ref(webkit_website_data_manager_new(
          "base-data-directory", files_.web_data.c_str(), "base-cache-directory",
          files_.web_cache.c_str(), nullptr))),
      context_(adopt_ref(new_context(data_manager_.get()))),
      capture_(std::make_unique<CaptureWatch>()) {
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(data_manager_.get()), files_.cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    // Pages have icons only with a favicon database; it is the launch name's own.
    webkit_web_context_set_favicon_database_directory(context_.get(), files_.favicons.c_str());
    // Before any page: the engine asks it for the kept notification answers
    // as each web process starts.
    permission_policy_ = std::make_unique<PermissionPolicy>(context_.get(), files_.permissions);
    downloads_ = std::make_unique<Downloads>(context_.get(), std::move(download_dir), app_name_,
                                             std::move(open_uri));
    // Without the sandbox the page still shows: a system that cannot make
    // one must not cost the user the page.
    sandboxed_ = sandbox_available();
    if (sandboxed_) {
        webkit_web_context_set_sandbox_enabled(context_.get(), TRUE);
        // The web content may read the program's own files, nothing of the user's.
        webkit_web_context_add_path_to_sandbox(context_.get(), files_.web_data.c_str(), FALSE);
    }
    follow_spelling_languages(context_.get());
}

WebSession::~WebSession() = default;

std::unique_ptr<WebView> WebSession::new_view() {
    auto view = std::make_unique<WebView>(context_.get());
    attach(*view);
    return view;
}

std::unique_ptr<WebView> WebSession::related_view(WebView& opener) {
    auto view = WebView::related_to(opener);
    attach(*view);
    return view;
}

void WebSession::attach(WebView& view) {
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
