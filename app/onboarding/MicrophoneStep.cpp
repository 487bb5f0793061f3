#include "app/onboarding/MicrophoneStep.hpp"

#include <QVBoxLayout>
#include <utility>

#include "app/onboarding/StepScaffold.hpp"

namespace parlo {

MicrophoneStep::MicrophoneStep(UserDefaults& settings, SettingsChanges& changes,
                               MicrophonePicker::DeviceList listDevices, QWidget* parent)
    : QWidget(parent) {
    auto* scaffold =
        new StepScaffold(*OnboardingStepContent::of(OnboardingWizardModel::Step::microphone), this);
    scaffold->addControl(new MicrophonePicker(settings, changes, std::move(listDevices)));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}

}  // namespace parlo
