/*
 * Carries out tray menu commands through the app state, the settings store and the navigation, all
 * held by reference. run visits the command's variant with one handler per alternative. reopen and
 * the OpenSettings command share openSettings, which writes the chosen tab into the state and then
 * presents the settings window.
 */
#include "core/view/TrayMenuActions.hpp"

#include "core/app/SpeechEngines.hpp"

namespace parlo {
namespace {

// Merges the lambdas' call operators into one visitor, since std::visit needs something callable
// for every alternative of the variant.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

}  // namespace

void TrayMenuActions::run(const MenuCommand& command) {
    std::visit(
        Overloaded{
            [](const MenuCommand::None&) {},
            [&](const MenuCommand::ShowOnboarding&) { navigation_.showOnboarding(); },
            [&](const MenuCommand::OpenSettings& open) { openSettings(open.tab); },
            [&](const MenuCommand::ForceNextShape& force) { state_.forceNextShape(force.shape); },
            [&](const MenuCommand::ChooseEngine& choose) {
                // The engine choice goes only to the settings store, under engineKey.
                settings_.set(SpeechEngines::engineKey, SettingsValue(choose.value));
            },
            [&](const MenuCommand::RewriteLast& rewrite) { state_.rewriteLast(rewrite.action); },
            [&](const MenuCommand::ReshapeLast& reshape) { state_.reshapeLast(reshape.shape); },
            [&](const MenuCommand::ClearHistory&) { state_.clearHistory(); },
            [&](const MenuCommand::CheckForUpdates&) { navigation_.checkForUpdates(); },
            [&](const MenuCommand::Quit&) { navigation_.quit(); },
        },
        command.value);
}

void TrayMenuActions::reopen() {
    // Onboarding comes back only when navigation has one and the completed flag is unset. A
    // missing flag reads as false.
    if (navigation_.hasOnboarding() && !settings_.boolean(onboardingCompletedKey, false)) {
        navigation_.showOnboarding();
        return;
    }
    openSettings(std::nullopt);
}

void TrayMenuActions::openSettings(std::optional<SettingsTab> tab) {
    // The tab is written into the state before the window is presented. With no tab, the state's
    // current tab is left as it is.
    if (tab) {
        state_.properties().modify([&](AppStateEdit& edit) { edit.setSettingsTab(*tab); });
    }
    navigation_.presentSettings();
}

}  // namespace parlo
