#ifndef PARLO_CORE_INJECT_SPYTEXTINJECTOR_HPP
#define PARLO_CORE_INJECT_SPYTEXTINJECTOR_HPP

#include <mutex>
#include <string>
#include <vector>

#include "core/inject/TextInjector.hpp"

namespace parlo {

// Records every text it is asked to insert and never fails. Safe from any thread.
class SpyTextInjector final : public TextInjector {
  public:
    void insert(std::string_view text, std::stop_token /*stop*/ = {}) override {
        const std::lock_guard lock(mutex_);
        calls_.emplace_back(text);
    }

    // The recorded texts, oldest first.
    std::vector<std::string> calls() const {
        const std::lock_guard lock(mutex_);
        return calls_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

}  // namespace parlo

#endif
