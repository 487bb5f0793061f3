#ifndef PARLO_CORE_VIEW_RECORDINGINDICATORQUEUE_HPP
#define PARLO_CORE_VIEW_RECORDINGINDICATORQUEUE_HPP

#include <memory>
#include <string>

#include "core/app/RecordingIndicator.hpp"
#include "core/util/MainQueue.hpp"
#include "core/view/IndicatorController.hpp"

namespace parlo {

// The recording indicator as the core calls it, from any thread: each call goes to the GUI
// thread in the order it was made, where the controller carries it out. The queue must drop its
// tasks once the controller is gone.
class RecordingIndicatorQueue final : public RecordingIndicator {
  public:
    RecordingIndicatorQueue(MainQueue& queue, IndicatorController& controller)
        : queue_(queue), controller_(controller) {}

    void showRecording(float level) override {
        queue_.post([this, level] { controller_.showRecording(level); });
    }
    void showDownloading(std::optional<double> progress) override {
        queue_.post([this, progress] { controller_.showDownloading(progress); });
    }
    void showNotice(std::string_view text) override {
        queue_.post([this, text = std::string(text)] { controller_.showNotice(text); });
    }
    void hide() override {
        queue_.post([this] { controller_.hide(); });
    }

  private:
    MainQueue& queue_;
    IndicatorController& controller_;
};

}  // namespace parlo

#endif
