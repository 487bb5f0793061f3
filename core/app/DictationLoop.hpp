#ifndef PARLO_CORE_APP_DICTATIONLOOP_HPP
#define PARLO_CORE_APP_DICTATIONLOOP_HPP

#include <stop_token>

#include "core/activation/HotkeyEvent.hpp"
#include "core/app/AppProperties.hpp"
#include "core/app/AppServices.hpp"
#include "core/app/DictationRun.hpp"
#include "core/app/ModelPreparation.hpp"
#include "core/app/SerialIndicator.hpp"

namespace parlo {

// Turns activation events into dictations. The loop waits until the shortcut can be monitored,
// then takes the monitor's events one at a time, each handled completely (transcription, editing
// and insertion included) before the next; events that arrive meanwhile wait in the stream, in
// order, so dictations never overlap and none is dropped.
class DictationLoop {
  public:
    static constexpr auto permissionRetry = std::chrono::seconds(2);

    DictationLoop(AppProperties& properties, const AppServices& services,
                  SerialIndicator& indicator, ModelPreparation& preparation, DictationRun& run)
        : properties_(properties),
          services_(services),
          indicator_(indicator),
          preparation_(preparation),
          run_(run) {}

    // The whole loop; returns when the event stream ends or `stop` is requested.
    void run(std::stop_token stop);
    // Retries every 2 seconds until the shortcut monitor runs; false when stopped first.
    bool passPermissionGate(std::stop_token stop);
    // One event, completely, on the calling thread.
    void handle(HotkeyEvent event, std::stop_token stop = {});

  private:
    void pressed();
    void cancelled();
    void released(std::stop_token stop);
    // A press that cannot record: the status, a notice, and Esc given back.
    void refuse(std::string_view notice, bool microphoneDenied);

    AppProperties& properties_;
    const AppServices& services_;
    SerialIndicator& indicator_;
    ModelPreparation& preparation_;
    DictationRun& run_;
};

}  // namespace parlo

#endif
