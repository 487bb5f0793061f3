#ifndef PARLO_APP_ONBOARDING_ENGINESTEP_HPP
#define PARLO_APP_ONBOARDING_ENGINESTEP_HPP

#include <QButtonGroup>
#include <QLabel>
#include <QWidget>

#include "app/settings/SettingsChanges.hpp"

namespace parlo {

// "Speech engine": the system engine or Whisper, stored in `sttEngine`, with a note on what the
// chosen one needs.
class EngineStep final : public QWidget {
  public:
    EngineStep(UserDefaults& settings, SettingsChanges& changes, QWidget* parent = nullptr);

  private:
    void showStored();

    UserDefaults& settings_;
    QButtonGroup group_;
    QLabel* note_ = nullptr;
};

}  // namespace parlo

#endif
