/*
 * Runs a script body in the page as an async function and shares a State with WebKit's completion
 * callback, which fills in the script's String() result (or "error: " and the message) and then
 * sets done; wait and run_script only read that state.
 */
#include "page_script.h"

#include "gui_fixture.h"

namespace vantor::test {

PageScript::PageScript(WebKitWebView* view, const std::string& body) {
    // The callback may come after this object is gone; the state stays for it.
    auto* state = new std::shared_ptr<State>(state_);
    // String() makes every return value text, for example undefined becomes "undefined".
    const std::string function = "return String(await (async () => { " + body + " })());";
    webkit_web_view_call_async_javascript_function(
        view, function.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::shared_ptr<State>> state(
                static_cast<std::shared_ptr<State>*>(data));
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(source), result, &error);
            if (value != nullptr) {
                gchar* text = jsc_value_to_string(value);
                (*state)->result = text != nullptr ? text : "";
                g_free(text);
                g_object_unref(value);
            } else {
                (*state)->result =
                    std::string("error: ") + (error != nullptr ? error->message : "");
                g_clear_error(&error);
            }
            (*state)->done = true;
        },
        state);
}

bool PageScript::wait(std::chrono::milliseconds timeout) {
    // Only the callback sets done, so this succeeds only after the result has been stored.
    return wait_until([this] { return state_->done; }, timeout);
}

std::string run_script(WebKitWebView* view, const std::string& body) {
    PageScript script(view, body);
    return script.wait() ? script.result() : "timed out";
}

}  // namespace vantor::test
