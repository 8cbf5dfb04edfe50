/*
 * Puts a reporting script into the user content manager of each watched view and receives its
 * messages through that manager's script-message-received signal. watch() sets this up once per
 * manager, so pop-ups that share their opener's manager add nothing. note_input() records the view
 * with the latest key or button press and drops any older report. on_report() keeps at most one
 * report, tagged with that view, and keeps none when no view had input. take() hands the report
 * out once, and only for the same view and address; forget() drops whatever points at a view that
 * goes away.
 */
#include "web/link_activations.h"

#include <webkit2/webkit2.h>

#include <algorithm>

namespace vantor {

namespace {

// The world of the program's own scripts, and the name they report under.
constexpr const char* kWorld = "vantor";
// The script looks up its handler under this same name, so the two must agree.
constexpr const char* kHandler = "vantorLinkActivated";

// Every frame reports the links the user activates in it: the address the
// link leads to, the frame's origin, and whether the link opens elsewhere
// than in its own frame (another target, a new window). Only events the
// user's input made are reported (isTrusted), and only on links.
constexpr const char* kReporter = R"js((() => {
  const handler = window.webkit.messageHandlers.vantorLinkActivated;
  const text = (value) => (value instanceof SVGAnimatedString ? value.animVal : value) || '';
  const report = (event) => {
    if (!event.isTrusted) return;
    const link = event.composedPath().find((node) => node instanceof HTMLAnchorElement ||
        node instanceof HTMLAreaElement || node instanceof SVGAElement);
    if (!link) return;
    let href = text(link.href);
    if (!href) return;
    try { href = new URL(href, document.baseURI).href; } catch (error) { return; }
    const base = document.querySelector('base[target]');
    const target = (text(link.target) || (base ? base.target : '')).toLowerCase();
    const top = window.top === window;
    const newWindow = event.button !== 0 || event.ctrlKey || event.shiftKey || event.metaKey;
    const own = (target === '' || target === '_self') && !newWindow;
    handler.postMessage({href: href, origin: String(self.origin), top: top, leaves: !own});
  };
  addEventListener('click', report, true);
  addEventListener('auxclick', report, true);
})();)js";

// A report larger than any address a link can hold is no report.
constexpr std::size_t kLongestAddress = 2 * 1024 * 1024;

// Empty when the property is missing, is not a string, or does not convert; an absent href
// therefore drops the report.
std::string text_property(JSCValue* object, const char* name) {
    const GObjectPtr<JSCValue> value(jsc_value_object_get_property(object, name));
    if (!value || !jsc_value_is_string(value.get())) return {};
    const GText text(jsc_value_to_string(value.get()));
    return text ? text.get() : "";
}

// Only a real boolean true counts: a string "true" or the number 1 reads as false.
bool flag_property(JSCValue* object, const char* name) {
    const GObjectPtr<JSCValue> value(jsc_value_object_get_property(object, name));
    return value && jsc_value_is_boolean(value.get()) && jsc_value_to_boolean(value.get());
}

}  // namespace

LinkActivations::~LinkActivations() = default;

void LinkActivations::watch(WebKitWebView* view) {
    WebKitUserContentManager* scripts = webkit_web_view_get_user_content_manager(view);
    // One channel per manager means each report reaches on_report once, even when several views
    // share the manager.
    if (scripts == nullptr ||
        std::any_of(channels_.begin(), channels_.end(),
                    [&](const Channel& each) { return each.scripts.get() == scripts; }))
        return;
    // The handler is registered in the script's world before the script is added, since the script
    // looks the handler up as soon as it runs, at the start of each frame's document.
    webkit_user_content_manager_register_script_message_handler_in_world(scripts, kHandler, kWorld);
    WebKitUserScript* reporter = webkit_user_script_new_for_world(
        kReporter, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(scripts, reporter);
    // The manager keeps its own reference once the script is added; this releases the one that the
    // constructor returned.
    webkit_user_script_unref(reporter);
    // The detailed signal carries only this handler's messages, not those of other handlers on the
    // same manager.
    const std::string signal = std::string("script-message-received::") + kHandler;
    channels_.push_back(
        {share_ref(scripts),
         SignalConnection(scripts, signal.c_str(), G_CALLBACK(&LinkActivations::on_report), this)});
}

void LinkActivations::on_report(WebKitUserContentManager*, gpointer result, gpointer self) {
    auto* activations = static_cast<LinkActivations*>(self);
    // A report that came with no input in a watched view, for example before any press or after
    // that view was forgotten, belongs to no view and is dropped.
    if (activations->last_input_ == nullptr) return;
    JSCValue* value =
        webkit_javascript_result_get_js_value(static_cast<WebKitJavascriptResult*>(result));
    if (value == nullptr || !jsc_value_is_object(value)) return;
    Report report{activations->last_input_, text_property(value, "href"), {}};
    // An empty address, or one longer than 2 MiB, is no report.
    if (report.href.empty() || report.href.size() > kLongestAddress) return;
    report.activation.top_frame = flag_property(value, "top");
    report.activation.frame_origin = text_property(value, "origin");
    report.activation.leaves_frame = flag_property(value, "leaves");
    // A newer report replaces the older one, so after two clicks only the second can be taken.
    activations->last_report_ = std::move(report);
}

void LinkActivations::note_input(WebKitWebView* view) {
    last_input_ = view;
    // A report made before this press can no longer be taken for it.
    last_report_.reset();
}

void LinkActivations::forget(WebKitWebView* view) {
    // Both are cleared, so nothing reported later is tagged with a view that is gone.
    if (last_input_ == view) last_input_ = nullptr;
    if (last_report_ && last_report_->view == view) last_report_.reset();
}

std::optional<LinkActivations::Activation> LinkActivations::take(WebKitWebView* view,
                                                                 const std::string& target) {
    if (!last_report_ || last_report_->view != view || last_report_->href != target)
        return std::nullopt;
    auto activation = std::move(last_report_->activation);
    // Cleared, so a second navigation to the same address gets no activation.
    last_report_.reset();
    return activation;
}

}  // namespace vantor
