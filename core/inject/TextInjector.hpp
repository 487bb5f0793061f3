#ifndef PARLO_CORE_INJECT_TEXTINJECTOR_HPP
#define PARLO_CORE_INJECT_TEXTINJECTOR_HPP

#include <stop_token>
#include <string_view>

namespace parlo {

// Puts text at the text cursor of the focused application.
class TextInjector {
  public:
    virtual ~TextInjector() = default;

    // Blocks until the mechanism ran (not until the target accepted the text). Throws
    // InjectionError when it could not run, and CancellationError when it gave up because `stop`
    // was requested (each injector says whether it does).
    virtual void insert(std::string_view text, std::stop_token stop = {}) = 0;
};

}  // namespace parlo

#endif
