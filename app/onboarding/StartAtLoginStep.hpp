#ifndef PARLO_APP_ONBOARDING_STARTATLOGINSTEP_HPP
#define PARLO_APP_ONBOARDING_STARTATLOGINSTEP_HPP

#include <QWidget>

#include "app/settings/SettingsChanges.hpp"
#include "core/app/LoginItem.hpp"

namespace parlo {

// "Start at login": every change of the switch registers or unregisters Parlo's login item and
// is remembered in `launchAtLogin`.
class StartAtLoginStep final : public QWidget {
  public:
    StartAtLoginStep(UserDefaults& settings, SettingsChanges& changes, LoginItem& loginItem,
                     QWidget* parent = nullptr);
};

}  // namespace parlo

#endif
