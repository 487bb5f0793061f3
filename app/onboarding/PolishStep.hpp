#ifndef PARLO_APP_ONBOARDING_POLISHSTEP_HPP
#define PARLO_APP_ONBOARDING_POLISHSTEP_HPP

#include <QWidget>

#include "app/settings/SettingsChanges.hpp"

namespace parlo {

// "AI polish": the switch of `aiPolishEnabled` with an example of what on and off do.
class PolishStep final : public QWidget {
  public:
    PolishStep(UserDefaults& settings, SettingsChanges& changes, QWidget* parent = nullptr);
};

}  // namespace parlo

#endif
