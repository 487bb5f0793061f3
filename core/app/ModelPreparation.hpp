#ifndef PARLO_CORE_APP_MODELPREPARATION_HPP
#define PARLO_CORE_APP_MODELPREPARATION_HPP

#include <memory>
#include <mutex>

#include "core/app/AppProperties.hpp"
#include "core/app/SerialIndicator.hpp"
#include "core/app/SpeechEngines.hpp"
#include "core/app/WorkerThreads.hpp"
#include "core/util/Logger.hpp"

namespace parlo {

// Prepares the current speech engine's model (for Whisper: the download and the load) in the
// background, one preparation at a time, publishing its progress and whether the model is ready.
// While a press of the shortcut waits for the model, the indicator follows the progress.
class ModelPreparation {
  public:
    ModelPreparation(AppProperties& properties, SpeechEngines& engines, SerialIndicator& indicator,
                     Logger& logger, WorkerThreads& workers)
        : properties_(properties),
          engines_(engines),
          indicator_(indicator),
          logger_(logger),
          workers_(workers) {}

    // Starts a preparation unless the model is ready or one is already running; returns at once.
    void prepare();
    bool isRunning() const;

  private:
    void run(const std::shared_ptr<STTEngine>& engine);
    void progressed(double fraction);
    void finish(bool ready);

    AppProperties& properties_;
    SpeechEngines& engines_;
    SerialIndicator& indicator_;
    Logger& logger_;
    WorkerThreads& workers_;

    mutable std::mutex mutex_;
    bool running_ = false;
};

}  // namespace parlo

#endif
