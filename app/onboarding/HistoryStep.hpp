#ifndef PARLO_APP_ONBOARDING_HISTORYSTEP_HPP
#define PARLO_APP_ONBOARDING_HISTORYSTEP_HPP

#include <QWidget>

#include "app/settings/SettingsChanges.hpp"

namespace parlo {

// "Save your history?": the switch of `historyEnabled`.
class HistoryStep final : public QWidget {
  public:
    HistoryStep(UserDefaults& settings, SettingsChanges& changes, QWidget* parent = nullptr);
};

}  // namespace parlo

#endif
