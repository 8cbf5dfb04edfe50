#include "web/web_context.h"

#include <glibmm/miscutils.h>

#include "web/compositing.h"
#include "web/spell_checking.h"

namespace vantor {

namespace {

// WebKit probes OpenGL as it makes its first context, so how pages are drawn
// is settled just before.
WebKitWebContext* new_context(WebKitWebsiteDataManager* data_manager) {
    use_compositing();
    return webkit_web_context_new_with_website_data_manager(data_manager);
}

}  // namespace

WebContext::WebContext(const std::string& data_dir, const std::string& cache_dir)
    : data_manager_(adopt_ref(
          webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                          "base-cache-directory", cache_dir.c_str(), nullptr))),
      context_(adopt_ref(new_context(data_manager_.get()))),
      data_dir_(data_dir) {
    const auto cookies = Glib::build_filename(data_dir, "cookies.sqlite");
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(data_manager_.get()), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    // Pages have icons only with a favicon database; it is the launch name's own.
    const auto icons = Glib::build_filename(data_dir, "icondatabase");
    webkit_web_context_set_favicon_database_directory(context_.get(), icons.c_str());
    notification_permissions_ =
        SignalConnection(context_.get(), "initialize-notification-permissions",
                         G_CALLBACK(&WebContext::on_initialize_notification_permissions), this);
    // Without the sandbox the page still shows: a system that cannot make
    // one must not cost the user the page.
    sandboxed_ = sandbox_available();
    if (sandboxed_) {
        webkit_web_context_set_sandbox_enabled(context_.get(), TRUE);
        // The web content may read the program's own files, nothing of the user's.
        webkit_web_context_add_path_to_sandbox(context_.get(), data_dir.c_str(), FALSE);
    }
    follow_spelling_languages(context_.get());
}

void WebContext::on_initialize_notification_permissions(WebKitWebContext* context, gpointer self) {
    auto* web_context = static_cast<WebContext*>(self);
    if (!web_context->notification_sites_) return;
    std::vector<std::string> allowed, denied;
    web_context->notification_sites_(allowed, denied);
    const auto origins = [](const std::vector<std::string>& sites) {
        GList* list = nullptr;
        for (const auto& site : sites)
            list = g_list_prepend(list, webkit_security_origin_new_for_uri(site.c_str()));
        return g_list_reverse(list);
    };
    GList* allowed_origins = origins(allowed);
    GList* denied_origins = origins(denied);
    webkit_web_context_initialize_notification_permissions(context, allowed_origins,
                                                           denied_origins);
    g_list_free_full(allowed_origins,
                     reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
    g_list_free_full(denied_origins,
                     reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

}  // namespace vantor
