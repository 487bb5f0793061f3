#ifndef PARLO_APP_SETTINGS_ABOUTTAB_HPP
#define PARLO_APP_SETTINGS_ABOUTTAB_HPP

#include <QCheckBox>
#include <QWidget>
#include <functional>
#include <string_view>

#include "app/settings/SettingsChanges.hpp"
#include "core/settings/UserDefaults.hpp"
#include "core/update/Updater.hpp"

namespace parlo {

// The application's name, icon and version, and the update controls. A build without an update
// feed leaves the controls disabled and says that updates come from the package manager.
class AboutTab final : public QWidget {
  public:
    // Bool, off unless stored; read by the updater.
    static constexpr std::string_view automaticChecksKey = Updater::automaticChecksKey;

    struct Updates {
        bool canCheck = false;
        std::function<void()> check;  // "Check for Updates…"
    };

    AboutTab(UserDefaults& settings, SettingsChanges& changes, Updates updates,
             QWidget* parent = nullptr);

  private:
    void showStoredChoice();

    UserDefaults& settings_;
    QCheckBox* automaticChecks_;
};

}  // namespace parlo

#endif
