// Work that must not hold up the window (password hashing) runs on a worker
// thread; its result comes back on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace vantor {

namespace detail {
void run_in_background(std::function<void()> work, std::function<void()> done);
}

// Runs work() on a worker thread, then done(result) on the main loop. work gets
// its inputs by value and shares nothing with the main thread.
template <typename Result>
void run_in_background(std::function<Result()> work, std::function<void(Result)> done) {
    auto result = std::make_shared<Result>();
    detail::run_in_background([work = std::move(work), result] { *result = work(); },
                              [done = std::move(done), result] { done(std::move(*result)); });
}

}  // namespace vantor
