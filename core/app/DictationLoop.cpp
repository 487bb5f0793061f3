/*
 * Runs the hotkey-driven dictation cycle on one thread. run first blocks in passPermissionGate
 * until the shortcut monitor starts, then pulls events and dispatches each one through handle. A
 * press starts capture, or starts model preparation when the model is not ready. A cancel stops
 * capture, and a release hands the recording to DictationRun. The statuses that pressed leaves in
 * AppProperties, microphoneUnavailable or the downloading HUD, steer how the later cancel or
 * release of the same press is handled.
 */
#include "core/app/DictationLoop.hpp"

#include <exception>

#include "core/pipeline/DictationStatus.hpp"

namespace parlo {

void DictationLoop::run(std::stop_token stop) {
    if (!passPermissionGate(stop)) {
        return;
    }
    // next() blocks; an empty result ends the stream and the loop, and the stop flag is checked
    // only once an event has arrived.
    while (auto event = services_.monitor->events().next()) {
        if (stop.stop_requested()) {
            return;
        }
        handle(*event, stop);
    }
}

bool DictationLoop::passPermissionGate(std::stop_token stop) {
    // Permissions are asked afresh on each pass, so a grant made in system settings is noticed
    // within permissionRetry.
    while (!stop.stop_requested()) {
        // Either permission is enough: the shortcut grab needs only the display.
        bool started = services_.permissions.accessibilityTrusted() ||
                       services_.permissions.inputMonitoringGranted();
        if (started) {
            try {
                // A start that throws counts as not started and is retried like a missing
                // permission.
                services_.monitor->start();
            } catch (const std::exception&) {
                started = false;
            }
        }
        if (started) {
            break;
        }
        properties_.modify([](AppStateEdit& edit) {
            edit.setHotkeyActive(false);
            edit.setStatus(DictationStatus::permissionNeeded);
        });
        // The sleep ends early on a stop request, and the while condition then ends the wait.
        services_.sleeper->sleepFor(permissionRetry, stop);
    }
    if (stop.stop_requested()) {
        return false;
    }
    properties_.modify([](AppStateEdit& edit) {
        edit.setHotkeyActive(true);
        // Only the permission status is cleared; any other status already set is kept.
        if (edit.values().status == DictationStatus::permissionNeeded) {
            edit.setStatus(DictationStatus::idle);
        }
    });
    return true;
}

void DictationLoop::handle(HotkeyEvent event, std::stop_token stop) {
    switch (event) {
        case HotkeyEvent::pressed:
            pressed();
            break;
        case HotkeyEvent::cancelled:
            cancelled();
            break;
        case HotkeyEvent::released:
            released(std::move(stop));
            break;
    }
}

void DictationLoop::pressed() {
    // Without a ready model the press starts preparation instead of recording; prepare ignores
    // calls while it runs.
    if (!properties_.read([](const AppStateValues& v) { return v.modelReady; })) {
        preparation_.prepare();
        indicator_.with([&](RecordingIndicator& indicator) {
            const auto progress = properties_.modify([](AppStateEdit& edit) {
                edit.setDownloadingHUD(true);
                edit.setStatus(DictationStatus::preparing);
                // A preparation that already finished shows its full bar.
                const auto& v = edit.values();
                // When the model is not ready, the stored fraction is shown, which may be nullopt.
                return v.modelReady ? std::optional<double>(1.0) : v.modelProgress;
            });
            indicator.showDownloading(progress);
        });
        // Esc is given back here because no recording was started.
        services_.monitor->disarmEsc();
        return;
    }
    // The microphone-denied flag is set only here, not when capture fails to start.
    if (!services_.permissions.microphoneAuthorized()) {
        refuse("Microphone unavailable — enable Parlo in Sound settings", true);
        return;
    }
    try {
        services_.capture->start();
    } catch (...) {
        refuse("Microphone unavailable — could not start audio", false);
        return;
    }
    properties_.setStatus(DictationStatus::recording);
    indicator_.openRecording();
}

void DictationLoop::refuse(std::string_view notice, bool microphoneDenied) {
    properties_.modify([&](AppStateEdit& edit) {
        if (microphoneDenied) {
            edit.setMicDenied(true);
        }
        edit.setStatus(DictationStatus::microphoneUnavailable);
    });
    indicator_.showNotice(notice);
    services_.monitor->disarmEsc();
}

void DictationLoop::cancelled() {
    const auto [status, downloading] = properties_.read(
        [](const AppStateValues& v) { return std::pair(v.status, v.isDownloadingHUD); });
    // After a refused press the status is microphoneUnavailable, so the matching cancel does
    // nothing.
    if (status == DictationStatus::microphoneUnavailable) {
        return;
    }
    // For a press that waited on the model, the state is reset inside hideAfter's callback.
    if (downloading) {
        indicator_.hideAfter([&] {
            properties_.modify([](AppStateEdit& edit) {
                edit.setDownloadingHUD(false);
                edit.setStatus(DictationStatus::idle);
            });
        });
        return;
    }
    // A normal cancel discards the capture and zeroes the level so the meter does not keep a stale
    // value.
    services_.capture->stop();
    indicator_.hide();
    properties_.modify([](AppStateEdit& edit) {
        edit.setStatus(DictationStatus::idle);
        edit.setLevel(0.0F);
    });
}

void DictationLoop::released(std::stop_token stop) {
    const auto [status, downloading] = properties_.read(
        [](const AppStateValues& v) { return std::pair(v.status, v.isDownloadingHUD); });
    if (status == DictationStatus::microphoneUnavailable) {
        return;
    }
    if (downloading) {
        indicator_.hideAfter([&] {
            properties_.modify([](AppStateEdit& edit) {
                edit.setDownloadingHUD(false);
                // Unlike a cancel, a release shows modelDownloading while the model is still not
                // ready.
                edit.setStatus(edit.values().modelReady ? DictationStatus::idle
                                                        : DictationStatus::modelDownloading);
            });
        });
        return;
    }
    // Blocks through transcription and delivery, so the next event waits in the stream.
    run_.process(stop);
}

}  // namespace parlo
