#ifndef PARLO_PLATFORM_LINUX_XTESTKEYBOARD_HPP
#define PARLO_PLATFORM_LINUX_XTESTKEYBOARD_HPP

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "core/inject/SyntheticKeyboard.hpp"

namespace parlo {

// Synthetic keys through the XTEST extension, sent to whichever window has the keyboard focus.
// Characters are typed through spare keycodes lent one keysym each (SpareKeycodes), so any
// Unicode scalar arrives whatever the layout, and the keyboard mapping is as it was afterwards.
// Each call makes its own X connection; calls from several threads take turns.
class XTestKeyboard final : public SyntheticKeyboard {
  public:
    static constexpr std::chrono::milliseconds defaultSettleTime{200};

    explicit XTestKeyboard(std::optional<std::string> displayName = std::nullopt,
                           std::chrono::milliseconds settleTime = defaultSettleTime)
        : displayName_(std::move(displayName)), settleTime_(settleTime) {}

    void pastePress(bool withShift) override;
    void typeScalars(std::u32string_view scalars,
                     const std::function<void()>& afterEachKey) override;

  private:
    const std::optional<std::string> displayName_;
    const std::chrono::milliseconds settleTime_;
    std::mutex typing_;  // the spare keycodes are lent to one text at a time
};

}  // namespace parlo

#endif
