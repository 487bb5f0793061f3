#include "core/audio/StartWatchdog.hpp"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "core/audio/TimeoutReached.hpp"

namespace parlo {

namespace {

// Shared by the caller and the operation's thread of one call; whoever settles it first decides
// how the call ends.
struct Box {
    std::mutex mutex;
    std::condition_variable finished;
    bool settled = false;
    std::exception_ptr error;  // the operation's, when it won and threw
};

}  // namespace

void runWithStartTimeout(std::chrono::milliseconds timeout, std::function<void()> operation,
                         std::function<void(bool succeeded)> onLateCompletion) {
    auto box = std::make_shared<Box>();

    // Detached: an operation that hangs must not hang the caller, nor the caller's end.
    std::thread([box, operation = std::move(operation),
                 onLateCompletion = std::move(onLateCompletion)] {
        std::exception_ptr error;
        try {
            operation();
        } catch (...) {
            error = std::current_exception();
        }
        bool wasSettled = false;
        {
            const std::lock_guard lock(box->mutex);
            wasSettled = std::exchange(box->settled, true);
            if (!wasSettled) {
                box->error = error;
            }
        }
        if (!wasSettled) {
            box->finished.notify_one();
        } else if (onLateCompletion) {
            onLateCompletion(error == nullptr);
        }
    }).detach();

    std::unique_lock lock(box->mutex);
    if (!box->finished.wait_for(lock, timeout, [&] { return box->settled; })) {
        box->settled = true;
        throw TimeoutReached();
    }
    if (box->error) {
        std::rethrow_exception(box->error);
    }
}

}  // namespace parlo
