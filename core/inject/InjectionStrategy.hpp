#ifndef PARLO_CORE_INJECT_INJECTIONSTRATEGY_HPP
#define PARLO_CORE_INJECT_INJECTIONSTRATEGY_HPP

#include <memory>
#include <vector>

#include "core/inject/TextInjector.hpp"

namespace parlo {

// Tries its injectors in order until one succeeds. Nothing is undone between attempts.
class InjectionStrategy final : public TextInjector {
  public:
    explicit InjectionStrategy(std::vector<std::shared_ptr<TextInjector>> strategies)
        : strategies_(std::move(strategies)) {}

    // Returns when a member returns; later members are not touched. A member's CancellationError
    // stops the chain at once. When every member fails, rethrows the last member's own error;
    // InjectionError::allStrategiesFailed only for an empty chain.
    void insert(std::string_view text, std::stop_token stop = {}) override;

    const std::vector<std::shared_ptr<TextInjector>>& strategies() const { return strategies_; }

  private:
    const std::vector<std::shared_ptr<TextInjector>> strategies_;
};

}  // namespace parlo

#endif
