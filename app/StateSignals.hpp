#ifndef PARLO_APP_STATESIGNALS_HPP
#define PARLO_APP_STATESIGNALS_HPP

#include <QObject>
#include <mutex>
#include <set>

#include "core/app/AppProperties.hpp"
#include "core/util/MainQueue.hpp"

namespace parlo {

// Turns the state's change callback, which comes on whichever thread made the change, into one
// signal on the GUI thread; views re-read the values when it fires. Changes that come in quick
// succession are announced together.
class StateSignals : public QObject {
    Q_OBJECT

  public:
    StateSignals(AppProperties& properties, MainQueue& queue);
    ~StateSignals() override;
    StateSignals(const StateSignals&) = delete;
    StateSignals& operator=(const StateSignals&) = delete;

  signals:
    void changed(const std::set<AppProperty>& properties);

  private:
    void collect(AppProperty property);
    void announce();

    AppProperties& properties_;
    MainQueue& queue_;
    std::mutex mutex_;
    std::set<AppProperty> pending_;
};

}  // namespace parlo

#endif
