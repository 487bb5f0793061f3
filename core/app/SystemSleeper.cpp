#include "core/app/SystemSleeper.hpp"

#include <condition_variable>
#include <mutex>

namespace parlo {

bool SystemSleeper::sleepFor(Clock::Duration duration, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // Nothing notifies `wake`: only the deadline or a stop request ends the wait.
    wake.wait_for(lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
}

}  // namespace parlo
