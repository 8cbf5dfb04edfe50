// Runs scripts in a test's page: the body of an async function, so a script may
// wait for a promise (a permission the user has not answered yet, say) and the
// test reads what it returned once it has.
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <memory>
#include <string>

namespace vantor::test {

class PageScript {
  public:
    // Starts body in the view's page, in the page's own world.
    PageScript(WebKitWebView* view, const std::string& body);

    // Waits until the script returned; true when it did in time.
    bool wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool done() const { return state_->done; }
    // What it returned, as JavaScript's String() gives it, or "error: " and
    // the message when it threw.
    const std::string& result() const { return state_->result; }

  private:
    struct State {
        bool done = false;
        std::string result;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Runs body and gives what it returned; "timed out" when it did not return.
std::string run_script(WebKitWebView* view, const std::string& body);

}  // namespace vantor::test
