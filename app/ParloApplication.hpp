#ifndef PARLO_APP_PARLOAPPLICATION_HPP
#define PARLO_APP_PARLOAPPLICATION_HPP

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/QtApplicationControl.hpp"
#include "app/QtMainQueue.hpp"
#include "app/QuitSignals.hpp"
#include "app/StateSignals.hpp"
#include "app/bus/BusInterface.hpp"
#include "app/bus/SingleInstance.hpp"
#include "app/edit/EditWindowDialog.hpp"
#include "app/hud/IndicatorWindow.hpp"
#include "app/hud/RewritePanelWindow.hpp"
#include "app/onboarding/OnboardingWindowController.hpp"
#include "app/permissions/PermissionsView.hpp"
#include "app/settings/SettingsChanges.hpp"
#include "app/settings/SettingsWindow.hpp"
#include "app/tray/TrayView.hpp"
#include "app/update/UpdaterController.hpp"
#include "core/app/AppState.hpp"
#include "core/app/LoginItem.hpp"
#include "core/shape/ApplicationNames.hpp"
#include "core/util/XdgPaths.hpp"
#include "core/view/ApplicationNavigation.hpp"
#include "core/view/IndicatorController.hpp"
#include "core/view/RecordingIndicatorQueue.hpp"
#include "core/view/TrayMenuActions.hpp"

namespace parlo {

// The tray application: composes the desktop's services with the windows, starts the dictation
// and serves the tray, the remote control and the settings window until Quit. Needs a
// QApplication on this (the GUI) thread.
class ParloApplication final : public ApplicationNavigation {
  public:
    // `arguments` are this start's, without the program name (a restart repeats them).
    // `executable` is the parlo program, which the application starts for its checks in a child
    // process (speech models, accessibility) and whose installation an update replaces: the
    // running program in parlo itself, the built one in a test process.
    ParloApplication(std::vector<std::string> arguments, XdgPaths paths,
                     std::filesystem::path executable, std::ostream& err);
    ~ParloApplication() override;
    ParloApplication(const ParloApplication&) = delete;
    ParloApplication& operator=(const ParloApplication&) = delete;

    // Claims the session's one instance (or hands over to the running one and returns), builds
    // the application, runs it until Quit and stops it. Returns the exit status.
    int run();

    // ApplicationNavigation
    void presentSettings() override;
    bool hasOnboarding() const override { return true; }
    void showOnboarding() override;
    void checkForUpdates() override;
    void quit() override;

    // For tests: the parts as built by build().
    bool build();
    AppState& state() { return *state_; }
    TrayView& tray() { return *tray_; }
    IndicatorWindow& indicatorWindow() { return *indicatorWindow_; }
    SettingsWindow& settingsWindow() { return *settingsWindow_; }
    OnboardingWindowController& onboarding() { return *onboarding_; }
    // Stops the dictation and the background work while the event loop keeps serving the GUI
    // calls that work may wait for, then takes the application apart.
    void shutdown();

  private:
    void addSettingsTabs(Pasteboard& pasteboard);
    // The permissions screen, reading this desktop (the settings tab, the onboarding's step).
    PermissionsView* makePermissionsView(PermissionsView::Variant variant,
                                         QWidget* parent = nullptr);
    TrayMenu::Inputs menuInputs() const;
    void onStateChanged(const std::set<AppProperty>& properties);
    BusInterface::Handlers busHandlers();

    std::vector<std::string> arguments_;
    XdgPaths paths_;
    std::filesystem::path executable_;
    std::ostream& err_;

    BusInterface bus_;
    std::unique_ptr<SingleInstance> instance_;
    std::shared_ptr<QtMainQueue> queue_;
    std::unique_ptr<IndicatorWindow> indicatorWindow_;
    std::unique_ptr<IndicatorController> indicator_;
    std::shared_ptr<RewritePanelWindow> rewritePanel_;
    std::shared_ptr<EditWindowDialog> editWindow_;
    std::shared_ptr<QtApplicationControl> control_;
    std::shared_ptr<UserDefaults> settings_;
    std::shared_ptr<Logger> logger_;
    std::unique_ptr<LoginItem> loginItem_;
    std::unique_ptr<ApplicationNames> applicationNames_;  // for the Shapes and History tabs
    std::unique_ptr<AppState> state_;
    std::unique_ptr<StateSignals> signals_;
    std::unique_ptr<SettingsChanges> settingsChanges_;
    std::unique_ptr<TrayMenuActions> actions_;
    std::unique_ptr<SettingsWindow> settingsWindow_;
    std::unique_ptr<TrayView> tray_;
    std::unique_ptr<OnboardingWindowController> onboarding_;
    std::unique_ptr<UpdaterController> updater_;
    std::unique_ptr<QuitSignals> quitSignals_;
};

}  // namespace parlo

#endif
