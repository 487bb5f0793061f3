#ifndef PARLO_APP_ONBOARDING_SETTINGTOGGLE_HPP
#define PARLO_APP_ONBOARDING_SETTINGTOGGLE_HPP

#include <QCheckBox>
#include <functional>
#include <string>
#include <string_view>

#include "app/settings/SettingsChanges.hpp"
#include "core/settings/UserDefaults.hpp"

namespace parlo {

// A switch bound to one Boolean setting: the user's change is stored at once and reported to
// `onToggled`; a change made elsewhere (the settings window, another process) is shown without
// being stored again or reported.
class SettingToggle final : public QCheckBox {
  public:
    SettingToggle(std::string_view label, UserDefaults& settings, SettingsChanges& changes,
                  std::string_view key, bool defaultValue, std::function<void(bool)> onToggled = {},
                  QWidget* parent = nullptr);

  private:
    void showStored();

    UserDefaults& settings_;
    std::string key_;
    bool defaultValue_;
    std::function<void(bool)> onToggled_;
};

}  // namespace parlo

#endif
