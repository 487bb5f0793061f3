#ifndef PARLO_TESTS_SUPPORT_EVENTUALLY_HPP
#define PARLO_TESTS_SUPPORT_EVENTUALLY_HPP

#include <chrono>
#include <thread>

namespace parlo::test {

// Polls `condition` until it holds; false only if it still fails after a very generous minute,
// which means the awaited thing never happened. Not a timing assertion: waits for work that
// finishes on another thread without a hook to wait on.
template <typename Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace parlo::test

#endif
