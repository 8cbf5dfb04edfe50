// One asynchronous HTTP GET that never blocks the main loop, ends within a
// fixed time whatever the server does, and never reads more than a fixed
// number of bytes of the body: the version file, a site's icon.
#pragma once

#include <libsoup/soup.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vantor {

class HttpGet {
  public:
    // Starts the request at once through session (whose own timeout bounds
    // each wait for the network). done is called exactly once, on the main
    // loop and never from within this constructor, with the body of a
    // successful (2xx) answer, or nullopt on any failure: an address that is
    // no http or https address with a host, a name that does not resolve, a
    // refused connection, a certificate that cannot be verified, a status
    // other than 2xx, too many redirects, no complete answer within
    // timeout_seconds from now, or (unless cut_at_cap) a body longer than
    // cap. With cut_at_cap the body is cut to cap bytes, the rest never read.
    // done is never called after cancel() or after this object is destroyed;
    // done may destroy it.
    HttpGet(SoupSession* session, const std::string& uri, std::size_t cap, bool cut_at_cap,
            unsigned timeout_seconds, std::function<void(std::optional<std::string> body)> done);
    ~HttpGet();  // cancels
    HttpGet(const HttpGet&) = delete;
    HttpGet& operator=(const HttpGet&) = delete;

    // Stops the request and drops its connection; done will not be called.
    void cancel();

  private:
    struct State;
    // Shared with the pending callbacks, which may run after this object has
    // gone (with a cancelled error): they hold the state, never this.
    std::shared_ptr<State> state_;
};

}  // namespace vantor
