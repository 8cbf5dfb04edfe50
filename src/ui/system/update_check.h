// Fetching the version file: one asynchronous HTTP GET of the site's version
// file that never blocks the main loop, ends within a fixed time whatever the
// server does, and reports the body or, on any failure, the empty text.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace vantor {

class HttpGet;

// One asynchronous GET of site + kVersionFilePath. Never blocks the main loop.
class UpdateCheck {
  public:
    inline static constexpr std::size_t kBodyCap = 64 * 1024;
    inline static constexpr unsigned kTimeoutSeconds = 5;

    // Starts the request at once; site is "scheme://host[:port]". done is
    // called exactly once, on the main loop and never from within this
    // constructor, with the body of a successful (2xx) answer cut to at most
    // kBodyCap bytes (the rest is never read), or with "" on any failure: a
    // name that does not resolve, a refused connection, a certificate that
    // cannot be verified, a status other than 2xx, too many redirects, or no
    // complete answer within kTimeoutSeconds from now. done is never called
    // after cancel() or after this object is destroyed; done may destroy it.
    UpdateCheck(std::string site, std::function<void(std::string body)> done);
    ~UpdateCheck();  // cancels
    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

    // Stops the request and drops its connection; done will not be called.
    void cancel();

  private:
    std::unique_ptr<HttpGet> request_;
};

}  // namespace vantor
