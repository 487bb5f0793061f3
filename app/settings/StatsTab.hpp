#ifndef PARLO_APP_SETTINGS_STATSTAB_HPP
#define PARLO_APP_SETTINGS_STATSTAB_HPP

#include <QLabel>
#include <QShowEvent>
#include <QWidget>
#include <array>
#include <functional>

#include "app/StateSignals.hpp"
#include "app/settings/SettingsChanges.hpp"
#include "core/app/AppState.hpp"

namespace parlo {

// The Stats tab: dictations, words, words per minute and time saved for today, the last seven
// days and all time, and a reset. It reads the usage counts when shown and, while shown, after
// each delivered dictation and whenever the stored counts change.
class StatsTab final : public QWidget {
  public:
    // Asks whether to reset; replaceable so that tests can answer. An empty function means the
    // tab's own confirmation dialog.
    using ConfirmReset = std::function<bool()>;

    StatsTab(AppState& state, StateSignals& stateSignals, SettingsChanges& settingsChanges,
             ConfirmReset confirmReset = {}, QWidget* parent = nullptr);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void reload();
    void reset();
    bool askToReset();

    AppState& state_;
    ConfirmReset confirmReset_;
    // The shown figures of each group, owned by this widget through Qt's parent chain.
    std::array<std::array<QLabel*, 4>, 3> values_{};
};

}  // namespace parlo

#endif
