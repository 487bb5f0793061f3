#ifndef PARLO_CORE_INJECT_SYNTHETICKEYSINJECTOR_HPP
#define PARLO_CORE_INJECT_SYNTHETICKEYSINJECTOR_HPP

#include <chrono>

#include "core/inject/SyntheticKeyboard.hpp"
#include "core/inject/TextInjector.hpp"

namespace parlo {

// Types the text one key press per Unicode scalar, pausing `charDelay` after each.
class SyntheticKeysInjector final : public TextInjector {
  public:
    // Throws std::invalid_argument unless `charsPerSecond` is positive.
    SyntheticKeysInjector(SyntheticKeyboard& keyboard, int charsPerSecond);

    // Throws InjectionError::keystrokeFailed (what was typed stays typed), or CancellationError
    // once `stop` is requested, after the character in flight.
    void insert(std::string_view text, std::stop_token stop = {}) override;

    std::chrono::duration<double> charDelay() const { return charDelay_; }

  private:
    SyntheticKeyboard& keyboard_;
    const std::chrono::duration<double> charDelay_;
};

}  // namespace parlo

#endif
