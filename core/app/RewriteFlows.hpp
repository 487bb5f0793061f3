#ifndef PARLO_CORE_APP_REWRITEFLOWS_HPP
#define PARLO_CORE_APP_REWRITEFLOWS_HPP

#include <string>

#include "core/app/AppProperties.hpp"
#include "core/app/AppServices.hpp"
#include "core/app/SerialIndicator.hpp"
#include "core/app/StateLifetime.hpp"
#include "core/app/WorkerThreads.hpp"

namespace parlo {

// Rewrites and restyles of a finished text by the language model. The result never goes into the
// target application: it is put on the clipboard, and a notice says so. Each runs on its own
// thread, several may run at once, and the last to finish owns the clipboard.
class RewriteFlows {
  public:
    static constexpr std::string_view offerKey = "offerRewritesAfterDictation";
    static constexpr std::string_view secondsKey = "rewritePopupSeconds";
    static constexpr std::int64_t defaultSeconds = 6;

    RewriteFlows(AppProperties& properties, const AppServices& services, SerialIndicator& indicator,
                 WorkerThreads& workers, StateLifetime::Handle lifetime)
        : properties_(properties),
          services_(services),
          indicator_(indicator),
          workers_(workers),
          lifetime_(std::move(lifetime)) {}

    // After a dictation: offers the rewrite popup for `text` when the user wants it and a model
    // answered at launch. The popup rewrites the text as offered, whatever comes later.
    void maybeOffer(const std::string& text);
    // The last delivered dictation; nothing when there is none.
    void rewriteLast(RewriteAction action);
    void reshapeLast(const OutputShape& shape);
    // Start the work and return at once.
    void rewrite(std::string text, RewriteAction action);
    void reshape(std::string text, OutputShape shape);

  private:
    std::optional<std::string> lastOutput() const;
    // Puts the result on the clipboard and announces it with `notice`.
    void deliver(const std::string& result, const std::string& notice);

    AppProperties& properties_;
    const AppServices& services_;
    SerialIndicator& indicator_;
    WorkerThreads& workers_;
    const StateLifetime::Handle lifetime_;
};

}  // namespace parlo

#endif
