#ifndef PARLO_CORE_APP_BACKGROUNDMONITORS_HPP
#define PARLO_CORE_APP_BACKGROUNDMONITORS_HPP

#include <chrono>
#include <stop_token>

#include "core/app/AppProperties.hpp"
#include "core/app/AppServices.hpp"
#include "core/app/SerialIndicator.hpp"

namespace parlo {

// The two polls that run for the life of the application: whether a microphone answers, and
// whether typing into other applications became possible while it was not (then the application
// restarts so the new permission applies everywhere).
class BackgroundMonitors {
  public:
    static constexpr auto microphonePoll = std::chrono::seconds(2);
    static constexpr auto accessibilityPoll = std::chrono::seconds(3);
    static constexpr auto restartDelay = std::chrono::milliseconds(1200);

    BackgroundMonitors(AppProperties& properties, const AppServices& services,
                       SerialIndicator& indicator)
        : properties_(properties), services_(services), indicator_(indicator) {}

    // Until `stop`: notes every 2 seconds whether the microphone is refused.
    void watchMicrophone(std::stop_token stop);
    // Until `stop`, or the restart: every 3 seconds, while accessibility is missing and the
    // onboarding window is closed, asks a fresh process whether it has been granted.
    void watchAccessibilityRegrant(std::stop_token stop);

  private:
    // One check of the accessibility poll; true when the permission has been granted.
    bool accessibilityGranted(std::stop_token stop);

    AppProperties& properties_;
    const AppServices& services_;
    SerialIndicator& indicator_;
};

}  // namespace parlo

#endif
