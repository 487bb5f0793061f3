#ifndef PARLO_CORE_APP_SERIALINDICATOR_HPP
#define PARLO_CORE_APP_SERIALINDICATOR_HPP

#include <mutex>
#include <string_view>
#include <utility>

#include "core/app/RecordingIndicator.hpp"

namespace parlo {

// The state's one way to the recording indicator. Several threads drive it (the dictation loop,
// the level relay, the model preparation, rewrites), and a state change with the indicator call
// that belongs to it must not be split by another thread's call: otherwise a late level could
// reopen the indicator after the recording ended, or a late progress after the download mode was
// dismissed. So every call runs here, one at a time.
class SerialIndicator {
  public:
    explicit SerialIndicator(RecordingIndicator& indicator) : indicator_(indicator) {}

    // Runs `step` with the indicator, alone.
    template <typename Step>
    void with(Step&& step) {
        const std::lock_guard lock(mutex_);
        std::forward<Step>(step)(indicator_);
    }

    // Runs `step` only while a recording is shown, alone.
    template <typename Step>
    void withOpenRecording(Step&& step) {
        const std::lock_guard lock(mutex_);
        if (recordingOpen_) {
            std::forward<Step>(step)(indicator_);
        }
    }

    // Opens recording mode at level 0; levels are relayed from now on.
    void openRecording() {
        const std::lock_guard lock(mutex_);
        recordingOpen_ = true;
        indicator_.showRecording(0.0F);
    }

    // Hides the indicator; levels are no longer relayed.
    void hide() {
        hideAfter([] {});
    }

    // Runs `step` (the state change that dismisses the indicator), then hides it, alone.
    template <typename Step>
    void hideAfter(Step&& step) {
        const std::lock_guard lock(mutex_);
        std::forward<Step>(step)();
        recordingOpen_ = false;
        indicator_.hide();
    }

    void showNotice(std::string_view text) {
        with([&](RecordingIndicator& indicator) { indicator.showNotice(text); });
    }

  private:
    std::mutex mutex_;
    RecordingIndicator& indicator_;
    bool recordingOpen_ = false;
};

}  // namespace parlo

#endif
