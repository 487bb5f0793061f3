/*
 * Builds the three permission probes as lambdas. Each maps a yes/no check to granted or
 * unavailable. The display name and sound server are moved into the lambdas that use them, but the
 * settings are held by reference. The model path is therefore read from the current settings each
 * time the speech check runs.
 */
#include "platform/linux/DesktopPermissionChecks.hpp"

#include "core/stt/SystemSTTEngine.hpp"
#include "platform/linux/DesktopPermissions.hpp"
#include "platform/linux/PulseServerQuery.hpp"

namespace parlo {
namespace {

PermissionStatus grantedIf(bool granted) {
    return granted ? PermissionStatus::granted : PermissionStatus::unavailable;
}

}  // namespace

PermissionChecks DesktopPermissionChecks::make(const UserDefaults& settings,
                                               std::optional<std::string> display,
                                               std::string soundServer) {
    return {
        .microphone =
            [soundServer = std::move(soundServer)] {
                return grantedIf(PulseServerQuery::microphoneAuthorized(soundServer));
            },
        .speechRecognition =
            [&settings] {
                return grantedIf(
                    SystemSTTEngine::isModelInstalled(SystemSTTEngine::modelPath(settings)));
            },
        .accessibility =
            [display = std::move(display)] {
                return grantedIf(DesktopPermissions::xtestReachable(display));
            },
    };
}

}  // namespace parlo
