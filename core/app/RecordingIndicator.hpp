#ifndef PARLO_CORE_APP_RECORDINGINDICATOR_HPP
#define PARLO_CORE_APP_RECORDINGINDICATOR_HPP

#include <optional>
#include <string_view>

namespace parlo {

// The small floating indicator near the top of the screen. The application implements it on the
// GUI thread; every call returns at once and may come from any thread.
class RecordingIndicator {
  public:
    virtual ~RecordingIndicator() = default;

    // Recording mode with the input level; opens the indicator (level 0) and follows the level.
    virtual void showRecording(float level) = 0;
    // The speech model is being fetched; nullopt when the progress is unknown.
    virtual void showDownloading(std::optional<double> progress) = 0;
    // A short message that hides itself after 2.5 seconds.
    virtual void showNotice(std::string_view text) = 0;
    // Hides after half a second, unless another show comes first.
    virtual void hide() = 0;
};

}  // namespace parlo

#endif
