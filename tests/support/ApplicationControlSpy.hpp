/*
 * Stands in for ApplicationControl in tests: restart() is only counted, isOnboardingOpen() reports
 * the flag the test sets, and executablePath() returns a path the test can replace or clear,
 * starting from /usr/bin/parlo.
 */
#ifndef PARLO_TESTS_SUPPORT_APPLICATIONCONTROLSPY_HPP
#define PARLO_TESTS_SUPPORT_APPLICATIONCONTROLSPY_HPP

#include <atomic>
#include <mutex>

#include "core/app/ApplicationControl.hpp"

namespace parlo::test {

// Counts restarts; the onboarding window and the executable path are what the test says.
class ApplicationControlSpy final : public ApplicationControl {
  public:
    void restart() override { ++restarts_; }
    bool isOnboardingOpen() override { return onboardingOpen.load(); }
    std::optional<std::filesystem::path> executablePath() override {
        // The optional path is not atomic, so reading it and setting it share the lock.
        const std::lock_guard lock(mutex_);
        return executable_;
    }

    void setExecutable(std::optional<std::filesystem::path> path) {
        const std::lock_guard lock(mutex_);
        executable_ = std::move(path);
    }
    int restarts() const { return restarts_.load(); }

    std::atomic<bool> onboardingOpen{false};

  private:
    std::atomic<int> restarts_{0};
    std::mutex mutex_;
    std::optional<std::filesystem::path> executable_{"/usr/bin/parlo"};
};

}  // namespace parlo::test

#endif
