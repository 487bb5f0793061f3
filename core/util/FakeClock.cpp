/*
 * Holds a time that changes only through set or advance, with each read and write under one mutex.
 */
#include "core/util/FakeClock.hpp"

namespace parlo {

FakeClock::FakeClock(TimePoint start) : now_(start) {}

Clock::TimePoint FakeClock::now() const {
    const std::lock_guard lock(mutex_);
    return now_;
}

void FakeClock::set(TimePoint time) {
    const std::lock_guard lock(mutex_);
    now_ = time;
}

void FakeClock::advance(Duration by) {
    const std::lock_guard lock(mutex_);
    now_ += by;
}

}  // namespace parlo
