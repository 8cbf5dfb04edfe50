/*
 * Makes a session whose user agent carries the short version and whose timeout is kTimeoutSeconds.
 * Its HttpGet fetches site plus kVersionFilePath, cut at kBodyCap bytes.
 */
#include "system/update_check.h"

#include <libsoup/soup.h>

#include "gobject_ptr.h"
#include "system/config.h"
#include "system/http_get.h"
#include "version_text.h"

namespace vantor {

UpdateCheck::UpdateCheck(std::string site, std::function<void(std::string body)> done) {
    const std::string user_agent = std::string("Vantor/") + kShortVersion;
    const auto session = adopt_ref(soup_session_new_with_options(
        "user-agent", user_agent.c_str(), "timeout", kTimeoutSeconds, nullptr));
    request_ = std::make_unique<HttpGet>(session.get(), site + std::string(kVersionFilePath),
                                         kBodyCap, true, kTimeoutSeconds,
                                         [done = std::move(done)](std::optional<std::string> body) {
                                             // A failure (nullopt) becomes "", so done cannot tell
                                             // it apart from an empty successful body.
                                             done(body ? std::move(*body) : std::string());
                                         });
}

UpdateCheck::~UpdateCheck() = default;

void UpdateCheck::cancel() {
    request_->cancel();
}

}  // namespace vantor
