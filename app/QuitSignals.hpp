#ifndef PARLO_APP_QUITSIGNALS_HPP
#define PARLO_APP_QUITSIGNALS_HPP

#include <QSocketNotifier>
#include <functional>
#include <utility>

#include "core/util/UniqueFd.hpp"

namespace parlo {

// SIGTERM (the session ending), SIGINT and SIGHUP end the application the way its Quit does,
// on the GUI thread, instead of killing it in the middle of a dictation. A signal handler can
// only write to a pipe, so it does, and the event loop reads the other end.
class QuitSignals {
  public:
    explicit QuitSignals(std::function<void()> onSignal);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

  private:
    QuitSignals(std::pair<UniqueFd, UniqueFd> ends, std::function<void()> onSignal);

    UniqueFd reader_;
    UniqueFd writer_;
    std::function<void()> onSignal_;
    QSocketNotifier notifier_;
};

}  // namespace parlo

#endif
