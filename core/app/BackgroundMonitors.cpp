/*
 * Runs two polling loops, each ending when the sleeper's sleepFor returns false for the stop
 * token. The microphone loop checks before its first sleep; the accessibility loop sleeps first,
 * and ends for good once it sees the permission granted.
 */
#include "core/app/BackgroundMonitors.hpp"

namespace parlo {

void BackgroundMonitors::watchMicrophone(std::stop_token stop) {
    do {
        const bool denied = !services_.permissions.microphoneAuthorized();
        properties_.modify([&](AppStateEdit& edit) { edit.setMicDenied(denied); });
    } while (services_.sleeper->sleepFor(microphonePoll, stop));
}

void BackgroundMonitors::watchAccessibilityRegrant(std::stop_token stop) {
    while (services_.sleeper->sleepFor(accessibilityPoll, stop)) {
        if (!accessibilityGranted(stop)) {
            continue;
        }
        properties_.modify([](AppStateEdit& edit) { edit.setAccessibilityTrusted(true); });
        indicator_.showNotice("Accessibility enabled — restarting Parlo to apply…");
        // If the stop comes during the notice's delay, the restart is skipped and the loop still
        // returns.
        if (services_.sleeper->sleepFor(restartDelay, stop)) {
            services_.application->restart();
        }
        return;
    }
}

bool BackgroundMonitors::accessibilityGranted(std::stop_token stop) {
    const bool trusted =
        properties_.read([](const AppStateValues& v) { return v.accessibilityTrusted; });
    if (trusted || services_.application->isOnboardingOpen()) {
        return false;
    }
    const auto executable = services_.application->executablePath();
    return executable && services_.permissions.freshProcessTrusted(*executable, stop);
}

}  // namespace parlo
