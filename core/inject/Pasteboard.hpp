#ifndef PARLO_CORE_INJECT_PASTEBOARD_HPP
#define PARLO_CORE_INJECT_PASTEBOARD_HPP

#include <chrono>
#include <stop_token>
#include <string_view>
#include <vector>

#include "core/inject/PasteboardItem.hpp"

namespace parlo {

// The desktop's clipboard. Implementations may be called from any thread and do the work where
// their toolkit needs it done.
class Pasteboard {
  public:
    virtual ~Pasteboard() = default;

    // Every item with every representation whose bytes could be read; empty when the clipboard
    // is empty. A representation that could not be read is left out.
    virtual std::vector<PasteboardItem> snapshot() = 0;
    virtual void clear() = 0;
    // Makes the clipboard hold just this UTF-8 text; false when the clipboard did not take it.
    virtual bool setString(std::string_view text) = 0;
    // Makes the clipboard hold exactly these items (nothing, for an empty list).
    virtual void writeItems(const std::vector<PasteboardItem>& items) = 0;
    // Waits until some reader has fetched the text setString put on the clipboard last: true
    // once it was (also before the call), false after `timeout` or on a stop request. A paste
    // target reads the clipboard only when it gets to the paste key, which a loaded desktop
    // delays.
    virtual bool waitUntilTextRead(std::chrono::nanoseconds timeout, std::stop_token stop) = 0;
};

}  // namespace parlo

#endif
