/*
 * Answers currentBundleID with whatever the test last passed to set, nullopt until then; one mutex
 * guards the value, so it can be read on another thread while the test changes it.
 */
#ifndef PARLO_TESTS_SUPPORT_FIXEDAPPCONTEXT_HPP
#define PARLO_TESTS_SUPPORT_FIXEDAPPCONTEXT_HPP

#include <mutex>
#include <optional>
#include <string>

#include "core/shape/AppContextProvider.hpp"

namespace parlo::test {

// The focused application is whichever the test names.
class FixedAppContext final : public AppContextProvider {
  public:
    std::optional<std::string> currentBundleID() override {
        const std::lock_guard lock(mutex_);
        return bundleID_;
    }
    void set(std::optional<std::string> bundleID) {
        const std::lock_guard lock(mutex_);
        bundleID_ = std::move(bundleID);
    }

  private:
    std::mutex mutex_;
    std::optional<std::string> bundleID_;
};

}  // namespace parlo::test

#endif
