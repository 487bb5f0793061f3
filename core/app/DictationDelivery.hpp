#ifndef PARLO_CORE_APP_DICTATIONDELIVERY_HPP
#define PARLO_CORE_APP_DICTATIONDELIVERY_HPP

#include <stop_token>

#include "core/app/AppProperties.hpp"
#include "core/app/AppServices.hpp"
#include "core/app/Dictation.hpp"
#include "core/app/RewriteFlows.hpp"
#include "core/app/SerialIndicator.hpp"
#include "core/app/SerialWorker.hpp"
#include "core/app/StateLifetime.hpp"

namespace parlo {

// Where a finished dictation goes: the menu's recent list, the encrypted history (when on) and
// the usage counts, then the edit window (when on), the cursor (with accessibility), or the
// clipboard with a notice (without). The history row and the usage counts are written by the
// recorder thread, in order, so the text does not wait for the disk.
class DictationDelivery {
  public:
    static constexpr std::string_view historyKey = "historyEnabled";
    static constexpr std::string_view editWindowKey = "dictationEditWindow";

    DictationDelivery(AppProperties& properties, const AppServices& services,
                      SerialIndicator& indicator, RewriteFlows& rewrites, SerialWorker& recorder,
                      StateLifetime::Handle lifetime)
        : properties_(properties),
          services_(services),
          indicator_(indicator),
          rewrites_(rewrites),
          recorder_(recorder),
          lifetime_(std::move(lifetime)) {}

    // Throws the injector's errors, after the dictation was recorded.
    void deliver(const Dictation& dictation, std::stop_token stop);

  private:
    void record(const Dictation& dictation);
    void presentInEditWindow(const std::string& output);
    void copyToPasteboard(const std::string& output);

    AppProperties& properties_;
    const AppServices& services_;
    SerialIndicator& indicator_;
    RewriteFlows& rewrites_;
    SerialWorker& recorder_;
    const StateLifetime::Handle lifetime_;
};

}  // namespace parlo

#endif
