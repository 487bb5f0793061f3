#include "app/onboarding/EngineStep.hpp"

#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/onboarding/StepScaffold.hpp"
#include "app/settings/FormStyle.hpp"
#include "core/app/SpeechEngines.hpp"
#include "core/view/OnboardingControlTexts.hpp"

namespace parlo {

EngineStep::EngineStep(UserDefaults& settings, SettingsChanges& changes, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    auto* scaffold =
        new StepScaffold(*OnboardingStepContent::of(OnboardingWizardModel::Step::engine), this);
    const auto engines = OnboardingControlTexts::engines();
    auto* choices = new QVBoxLayout;
    for (std::size_t i = 0; i < engines.size(); ++i) {
        auto* choice = new QRadioButton(QString::fromStdString(engines[i].label), scaffold);
        choice->setObjectName(QString::fromStdString(engines[i].value));
        group_.addButton(choice, static_cast<int>(i));
        choices->addWidget(choice);
    }
    scaffold->addControl(choices);
    note_ = FormStyle::caption({}, scaffold);
    note_->setObjectName(QStringLiteral("engineNote"));
    scaffold->addControl(note_);
    showStored();

    QObject::connect(&group_, &QButtonGroup::idToggled, this, [this, engines](int id, bool on) {
        if (!on) {
            return;
        }
        const std::string& value = engines.at(static_cast<std::size_t>(id)).value;
        settings_.set(SpeechEngines::engineKey, value);
        note_->setText(QString::fromStdString(OnboardingControlTexts::engineNote(value)));
    });
    QObject::connect(&changes, &SettingsChanges::changed, this, [this](const QString& key) {
        if (key.toStdString() == SpeechEngines::engineKey) {
            showStored();
        }
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}

void EngineStep::showStored() {
    const std::string value =
        SpeechSettingsModel::engineValue(settings_.string(SpeechEngines::engineKey));
    for (QAbstractButton* button : group_.buttons()) {
        if (button->objectName().toStdString() == value) {
            const QSignalBlocker blocker(group_);
            button->setChecked(true);
        }
    }
    note_->setText(QString::fromStdString(OnboardingControlTexts::engineNote(value)));
}

}  // namespace parlo
