// Work that must not hold up a window (password hashing, reading and writing
// files, decoding pictures, asking the desktop) runs on a worker thread; its
// result comes back on the main thread, to an object that may have gone
// meanwhile. Both GTK programs use it: the program and the Web Apps window.
#pragma once

#include <sigc++/functors/slot.h>

#include <functional>
#include <memory>
#include <utility>

namespace vantor {

namespace detail {
void run_in_background(std::function<void()> work, std::function<void()> done);
}

// Runs work() on a worker thread, then done(result) on the main loop. work gets
// its inputs by value and shares nothing with the main thread. done is a sigc
// slot: one made of an object's method (sigc::mem_fun) or bound to an object
// with sigc::track_obj is dropped unrun once that object is destroyed, so the
// answer never reaches an object that is gone.
template <typename Result>
void run_in_background(std::function<Result()> work, sigc::slot<void(Result)> done) {
    auto result = std::make_shared<Result>();
    detail::run_in_background([work = std::move(work), result] { *result = work(); },
                              [done = std::move(done), result]() mutable {
                                  if (!done.empty()) done(std::move(*result));
                              });
}

}  // namespace vantor
