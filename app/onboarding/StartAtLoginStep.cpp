/*
 * Builds the onboarding step for starting at login: a StepScaffold filled with that step's
 * content, holding one SettingToggle bound to the launch-at-login key whose callback switches the
 * login item, laid out without margins so the scaffold fills the step.
 */
#include "app/onboarding/StartAtLoginStep.hpp"

#include <QVBoxLayout>

#include "app/onboarding/SettingToggle.hpp"
#include "app/onboarding/StepScaffold.hpp"
#include "core/view/GeneralTabModel.hpp"
#include "core/view/OnboardingControlTexts.hpp"

namespace parlo {

StartAtLoginStep::StartAtLoginStep(UserDefaults& settings, SettingsChanges& changes,
                                   LoginItem& loginItem, QWidget* parent)
    : QWidget(parent) {
    auto* scaffold = new StepScaffold(
        *OnboardingStepContent::of(OnboardingWizardModel::Step::startAtLogin), this);
    // The callback keeps a reference to loginItem, so the login item must outlive this step's
    // toggle.
    scaffold->addControl(new SettingToggle(
        OnboardingControlTexts::loginToggle, settings, changes, GeneralTabModel::launchAtLoginKey,
        false, [&loginItem](bool on) { loginItem.setEnabled(on); }, scaffold));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}

}  // namespace parlo
