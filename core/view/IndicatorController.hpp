#ifndef PARLO_CORE_VIEW_INDICATORCONTROLLER_HPP
#define PARLO_CORE_VIEW_INDICATORCONTROLLER_HPP

#include <chrono>
#include <optional>
#include <string_view>

#include "core/util/MainQueue.hpp"
#include "core/view/IndicatorSurface.hpp"

namespace parlo {

// Decides what the indicator window does: its size and place for each mode, and when it hides.
// GUI thread only (RecordingIndicatorQueue brings other threads' calls here).
//
// A window of the right size keeps its place; a new size puts it back in the middle near the top
// of the primary screen. At most one hide is pending: every show cancels it, so a show that
// follows a hide within its delay keeps the window up without a blink.
class IndicatorController {
  public:
    static constexpr std::chrono::milliseconds hideDelay{500};
    static constexpr std::chrono::milliseconds noticeDuration{2500};

    IndicatorController(IndicatorSurface& surface, MainQueue& queue)
        : surface_(surface), queue_(queue) {}
    ~IndicatorController() { cancelHide(); }
    IndicatorController(const IndicatorController&) = delete;
    IndicatorController& operator=(const IndicatorController&) = delete;

    void showRecording(float level) { present(RecordingRow{level}); }
    void showDownloading(std::optional<double> progress) { present(DownloadRow{progress}); }
    // Hides by itself after `noticeDuration`.
    void showNotice(std::string_view text);
    // Hides after `hideDelay`, unless a show comes first.
    void hide() { hideAfter(hideDelay); }

  private:
    void present(const IndicatorMode& mode);
    void hideAfter(std::chrono::milliseconds delay);
    void cancelHide();

    IndicatorSurface& surface_;
    MainQueue& queue_;
    bool placed_ = false;
    std::optional<MainQueue::TaskId> pendingHide_;
};

}  // namespace parlo

#endif
