#ifndef PARLO_APP_SETTINGS_ABOUTTAB_HPP
#define PARLO_APP_SETTINGS_ABOUTTAB_HPP

#include <QCheckBox>
#include <QWidget>
#include <string_view>

#include "app/settings/SettingsChanges.hpp"
#include "core/settings/UserDefaults.hpp"

namespace parlo {

// The application's name, icon and version, and the update controls. Until the updater exists
// the check button stays disabled; the toggle already stores the choice it will read.
class AboutTab final : public QWidget {
  public:
    // Bool, off unless stored; read by the updater.
    static constexpr std::string_view automaticChecksKey = "automaticallyCheckForUpdates";

    AboutTab(UserDefaults& settings, SettingsChanges& changes, QWidget* parent = nullptr);

  private:
    void showStoredChoice();

    UserDefaults& settings_;
    QCheckBox* automaticChecks_;
};

}  // namespace parlo

#endif
