/*
 * Prepares the speech model once, on a worker thread. prepare claims the running flag under the
 * mutex, so a call that comes while preparation runs, or after the model is ready, returns at
 * once. run reports progress through progressed and always ends in finish. finish publishes
 * readiness, clears the flag and fills the HUD bar for a press that is waiting.
 */
#include "core/app/ModelPreparation.hpp"

#include <exception>
#include <string>

namespace parlo {

void ModelPreparation::prepare() {
    {
        const std::lock_guard lock(mutex_);
        // The check and the set share one lock, so two presses cannot both start preparation.
        if (running_ || properties_.read([](const AppStateValues& v) { return v.modelReady; })) {
            return;
        }
        running_ = true;
    }
    std::shared_ptr<STTEngine> engine;
    try {
        engine = engines_.current();
    } catch (const std::exception& error) {
        logger_.log("Parlo: STT model prepare failed: " + std::string(error.what()));
        // finish also clears running_, so a later press can try again.
        finish(false);
        return;
    }
    workers_.spawn([this, engine](std::stop_token) { run(engine); });
}

bool ModelPreparation::isRunning() const {
    const std::lock_guard lock(mutex_);
    return running_;
}

void ModelPreparation::run(const std::shared_ptr<STTEngine>& engine) {
    bool ready = false;
    // Any exception, typed or not, is logged and leaves ready false.
    try {
        engine->prepare([this](double fraction) { progressed(fraction); });
        ready = true;
    } catch (const std::exception& error) {
        logger_.log("Parlo: STT model prepare failed: " + std::string(error.what()));
    } catch (...) {
        logger_.log("Parlo: STT model prepare failed: unknown error");
    }
    finish(ready);
}

void ModelPreparation::progressed(double fraction) {
    properties_.modify([&](AppStateEdit& edit) { edit.setModelProgress(fraction); });
    indicator_.with([&](RecordingIndicator& indicator) {
        // Progress reaches the HUD only while a press is waiting on the model.
        if (properties_.read([](const AppStateValues& v) { return v.isDownloadingHUD; })) {
            indicator.showDownloading(fraction);
        }
    });
}

void ModelPreparation::finish(bool ready) {
    properties_.modify([&](AppStateEdit& edit) {
        edit.setModelReady(ready);
        // Progress is cleared whether or not the model became ready.
        edit.setModelProgress(std::nullopt);
    });
    {
        const std::lock_guard lock(mutex_);
        running_ = false;
    }
    // A press that waits for the model sees a full bar until the shortcut is pressed again.
    indicator_.with([&](RecordingIndicator& indicator) {
        const bool waiting = properties_.read(
            [](const AppStateValues& v) { return v.isDownloadingHUD && v.modelReady; });
        if (waiting) {
            indicator.showDownloading(1.0);
        }
    });
}

}  // namespace parlo
