/*
 * Wraps WebKitGTK. WebContext owns one website data manager and one web context, rooted at the
 * given data and cache folders. WebView owns a WebKitWebView and relays its create, ready-to-show,
 * close and title signals as its own. It also maps menu item names to WebKit editing commands.
 * Views built on the same WebContext share its web data.
 */
#include "browser/web_view.h"

#include <glibmm/miscutils.h>

#include "app/address.h"
#include "browser/welcome_page.h"

namespace vantor {

// context_ is made from data_manager_, so data_manager_ has to be set first.
WebContext::WebContext(const std::string& data_dir, const std::string& cache_dir)
    : data_manager_(adopt_ref(
          webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                          "base-cache-directory", cache_dir.c_str(), nullptr))),
      context_(adopt_ref(webkit_web_context_new_with_website_data_manager(data_manager_.get()))) {
    // Cookies are kept in cookies.sqlite inside the data folder.
    const auto cookies = Glib::build_filename(data_dir, "cookies.sqlite");
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(data_manager_.get()), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

namespace {

// The settings every view of the program starts with.
void apply_settings(WebKitWebView* view) {
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    // Every request for a new window reaches the program, which lets it
    // through or refuses it by the pop-up switch.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
}

}  // namespace

WebView::WebView(WebContext& context)
    : WebView(WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context.get()))) {}

// WebKit expects the view returned from "create" to be related to the view that asked for it.
std::unique_ptr<WebView> WebView::related_to(WebView& opener) {
    return std::unique_ptr<WebView>(
        new WebView(WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(opener.get()))));
}

// Both other constructors end here, so every view gets the same settings and signal connections.
WebView::WebView(WebKitWebView* view)
    : view_(adopt_ref(view)), widget_(Glib::wrap(GTK_WIDGET(view_.get()))) {
    apply_settings(view_.get());
    connect_signals();
}

WebView::~WebView() = default;

void WebView::connect_signals() {
    // Each handler receives this WebView as its user data and casts it back.
    connections_.emplace_back(view_.get(), "create", G_CALLBACK(&WebView::on_create), this);
    connections_.emplace_back(view_.get(), "ready-to-show", G_CALLBACK(&WebView::on_ready_to_show),
                              this);
    connections_.emplace_back(view_.get(), "close", G_CALLBACK(&WebView::on_close), this);
    connections_.emplace_back(view_.get(), "notify::title", G_CALLBACK(&WebView::on_title), this);
}

GtkWidget* WebView::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    auto* view = static_cast<WebView*>(self);
    // Returning null tells WebKit that no new window was made, so with no handler every request is
    // refused.
    if (!view->create_handler_) return nullptr;
    WebView* created =
        view->create_handler_(*view, webkit_navigation_action_is_user_gesture(action));
    // The created WebView stays with whoever made it; only its widget goes back to WebKit.
    return created != nullptr ? GTK_WIDGET(created->get()) : nullptr;
}

void WebView::on_ready_to_show(WebKitWebView*, gpointer self) {
    static_cast<WebView*>(self)->ready_to_show_.emit();
}

void WebView::on_close(WebKitWebView*, gpointer self) {
    static_cast<WebView*>(self)->close_.emit();
}

void WebView::on_title(GObject*, GParamSpec*, gpointer self) {
    auto* view = static_cast<WebView*>(self);
    view->title_changed_.emit(view->title());
}

std::string WebView::title() const {
    const char* title = webkit_web_view_get_title(view_.get());
    // A page that has set no title reads as an empty string.
    return title != nullptr ? title : "";
}

void WebView::show_address(std::string_view address, std::string_view launch) {
    const auto target = resolve_address(address);
    // Any address that resolve_address does not turn into a URI shows the welcome page for the
    // launch name, loaded from a string with no base URI.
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

// Maps menu item names to WebKit command names; EditClear uses "Delete" as its command text.
constexpr EditingCommand kEditingCommands[] = {
    {"EditCut", WEBKIT_EDITING_COMMAND_CUT},
    {"EditCopy", WEBKIT_EDITING_COMMAND_COPY},
    {"EditPaste", WEBKIT_EDITING_COMMAND_PASTE},
    {"EditClear", "Delete"},
    {"EditSelectAll", WEBKIT_EDITING_COMMAND_SELECT_ALL},
};

const EditingCommand* find_editing_command(std::string_view item) {
    for (const auto& entry : kEditingCommands) {
        if (entry.item == item) return &entry;
    }
    return nullptr;
}

}  // namespace

bool WebView::is_editing_command(std::string_view name) {
    return find_editing_command(name) != nullptr;
}

// Names not in the table are ignored.
void WebView::execute_editing_command(std::string_view name) {
    if (const auto* entry = find_editing_command(name))
        webkit_web_view_execute_editing_command(view_.get(), entry->command);
}

std::string WebView::uri() const {
    const char* uri = webkit_web_view_get_uri(view_.get());
    // A view with nothing loaded has no URI and reads as an empty string.
    return uri != nullptr ? uri : "";
}

}  // namespace vantor
