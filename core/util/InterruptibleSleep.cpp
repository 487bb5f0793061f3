#include "core/util/InterruptibleSleep.hpp"

#include <condition_variable>
#include <mutex>

namespace parlo {

bool sleepUnlessStopped(std::chrono::nanoseconds duration, std::stop_token stop) {
    if (stop.stop_requested()) {
        return false;
    }
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // Nothing notifies `wake`: the wait ends at the deadline or on a stop request.
    wake.wait_for(lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
}

}  // namespace parlo
