#ifndef PARLO_CORE_VIEW_TRAYMENUACTIONS_HPP
#define PARLO_CORE_VIEW_TRAYMENUACTIONS_HPP

#include "core/app/AppState.hpp"
#include "core/settings/UserDefaults.hpp"
#include "core/view/ApplicationNavigation.hpp"
#include "core/view/MenuCommand.hpp"

namespace parlo {

// Carries out what the tray menu's rows ask for, and what a second start of the application asks
// of the running one. GUI thread.
class TrayMenuActions {
  public:
    static constexpr std::string_view onboardingCompletedKey = "onboardingCompleted";

    TrayMenuActions(AppState& state, UserDefaults& settings, ApplicationNavigation& navigation)
        : state_(state), settings_(settings), navigation_(navigation) {}

    void run(const MenuCommand& command);

    // The application was started again while it runs: the onboarding comes back while it is
    // unfinished, else the settings window opens.
    void reopen();

  private:
    void openSettings(std::optional<SettingsTab> tab);

    AppState& state_;
    UserDefaults& settings_;
    ApplicationNavigation& navigation_;
};

}  // namespace parlo

#endif
