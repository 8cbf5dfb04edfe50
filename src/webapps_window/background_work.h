// Work that would hold the window up (reading and writing files, decoding
// pictures, starting the desktop's tools) runs on a worker thread; its result
// comes back on the main loop, to a receiver that may be gone by then.
#pragma once

#include <sigc++/functors/slot.h>

#include <functional>
#include <memory>
#include <utility>

namespace vantor {

namespace detail {
void run_on_worker(std::function<void()> work, std::function<void()> done);
}

// Runs work() on a worker thread, then done(result) on the main loop. work
// takes its inputs by value and shares nothing with the main thread. done is
// a sigc slot: one made of a sigc::trackable object's method is dropped unrun
// once the object is gone.
template <typename Result>
void run_in_background(std::function<Result()> work, sigc::slot<void(Result)> done) {
    auto result = std::make_shared<Result>();
    detail::run_on_worker([work = std::move(work), result] { *result = work(); },
                          [done = std::move(done), result]() mutable {
                              if (!done.empty()) done(std::move(*result));
                          });
}

}  // namespace vantor
