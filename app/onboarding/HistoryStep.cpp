#include "app/onboarding/HistoryStep.hpp"

#include <QVBoxLayout>

#include "app/onboarding/SettingToggle.hpp"
#include "app/onboarding/StepScaffold.hpp"
#include "core/app/DictationDelivery.hpp"
#include "core/view/OnboardingControlTexts.hpp"

namespace parlo {

HistoryStep::HistoryStep(UserDefaults& settings, SettingsChanges& changes, QWidget* parent)
    : QWidget(parent) {
    auto* scaffold =
        new StepScaffold(*OnboardingStepContent::of(OnboardingWizardModel::Step::history), this);
    scaffold->addControl(new SettingToggle(OnboardingControlTexts::historyToggle, settings, changes,
                                           DictationDelivery::historyKey, false, {}, scaffold));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}

}  // namespace parlo
