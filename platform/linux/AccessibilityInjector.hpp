#ifndef PARLO_PLATFORM_LINUX_ACCESSIBILITYINJECTOR_HPP
#define PARLO_PLATFORM_LINUX_ACCESSIBILITYINJECTOR_HPP

#include <mutex>

#include "core/inject/TextInjector.hpp"

namespace parlo {

// Writes the text through the accessibility bus (AT-SPI): finds the focused element in the active
// window of another application and replaces its whole text, the way a screen reader's "set text"
// does. It does not insert at the caret.
class AccessibilityInjector final : public TextInjector {
  public:
    // Throws InjectionError::noFocusedElement when no application shows a focused element (or the
    // accessibility bus does not answer), attributeWriteFailed when the focused element is not
    // editable text or refuses the write.
    void insert(std::string_view text, std::stop_token stop = {}) override;

  private:
    std::mutex mutex_;  // the accessibility library is not safe for concurrent use
};

}  // namespace parlo

#endif
