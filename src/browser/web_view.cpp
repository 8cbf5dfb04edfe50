#include "browser/web_view.h"

#include <glibmm/miscutils.h>

#include "app/address.h"
#include "browser/welcome_page.h"

namespace vantor {

WebContext::WebContext(const std::string& data_dir, const std::string& cache_dir)
    : data_manager_(adopt_ref(
          webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                          "base-cache-directory", cache_dir.c_str(), nullptr))),
      context_(adopt_ref(webkit_web_context_new_with_website_data_manager(data_manager_.get()))) {
    const auto cookies = Glib::build_filename(data_dir, "cookies.sqlite");
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(data_manager_.get()), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

WebView::WebView(WebContext& context)
    : view_(adopt_ref(WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context.get())))),
      widget_(Glib::wrap(GTK_WIDGET(view_.get()))) {}

WebView::~WebView() = default;

void WebView::show_address(std::string_view address, std::string_view launch) {
    const auto target = resolve_address(address);
    if (target.kind == Target::Kind::Uri) {
        webkit_web_view_load_uri(view_.get(), target.uri.c_str());
    } else {
        webkit_web_view_load_html(view_.get(), welcome_page(launch).c_str(), nullptr);
    }
}

namespace {

struct EditingCommand {
    std::string_view item;
    const char* command;
};

constexpr EditingCommand kEditingCommands[] = {
    {"EditCut", WEBKIT_EDITING_COMMAND_CUT},
    {"EditCopy", WEBKIT_EDITING_COMMAND_COPY},
    {"EditPaste", WEBKIT_EDITING_COMMAND_PASTE},
    {"EditClear", "Delete"},
    {"EditSelectAll", WEBKIT_EDITING_COMMAND_SELECT_ALL},
};

const EditingCommand* find_editing_command(std::string_view item) {
    for (const auto& entry : kEditingCommands) {
        if (entry.item == item)
            return &entry;
    }
    return nullptr;
}

}  // namespace

bool WebView::is_editing_command(std::string_view name) {
    return find_editing_command(name) != nullptr;
}

void WebView::execute_editing_command(std::string_view name) {
    if (const auto* entry = find_editing_command(name))
        webkit_web_view_execute_editing_command(view_.get(), entry->command);
}

std::string WebView::uri() const {
    const char* uri = webkit_web_view_get_uri(view_.get());
    return uri != nullptr ? uri : "";
}

}  // namespace vantor
