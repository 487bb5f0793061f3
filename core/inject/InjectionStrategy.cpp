/*
 * Runs the chain of injectors in order, stopping at the first that returns, and otherwise
 * rethrowing the last member's failure.
 */
#include "core/inject/InjectionStrategy.hpp"

#include <exception>

#include "core/inject/InjectionError.hpp"
#include "core/util/CancellationError.hpp"

namespace parlo {

void InjectionStrategy::insert(std::string_view text, std::stop_token stop) {
    if (strategies_.empty()) {
        throw InjectionError::allStrategiesFailed();
    }
    std::exception_ptr lastError;
    for (const auto& strategy : strategies_) {
        try {
            strategy->insert(text, stop);
            return;
        } catch (const CancellationError&) {
            // A stop is not recorded like other failures, so no later member runs once
            // cancellation began.
            throw CancellationError();
        } catch (...) {
            lastError = std::current_exception();
        }
    }
    // Never null here, because the chain is not empty and every pass either returned or set it.
    std::rethrow_exception(lastError);
}

}  // namespace parlo
