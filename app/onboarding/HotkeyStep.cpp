#include "app/onboarding/HotkeyStep.hpp"

#include <QHBoxLayout>
#include <QLabel>

#include "app/onboarding/StepScaffold.hpp"
#include "core/activation/DictationShortcut.hpp"
#include "core/view/OnboardingControlTexts.hpp"

namespace parlo {

HotkeyStep::HotkeyStep(UserDefaults& settings, SettingsChanges& changes, QWidget* parent)
    : QWidget(parent), shortcuts_(settings) {
    auto* scaffold =
        new StepScaffold(*OnboardingStepContent::of(OnboardingWizardModel::Step::hotkey), this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(
        QString::fromUtf8(OnboardingControlTexts::shortcutLabel.data(),
                          static_cast<qsizetype>(OnboardingControlTexts::shortcutLabel.size())),
        scaffold);
    recorder_ = new ShortcutRecorder(
        [this](const KeyCombination& combination) {
            shortcuts_.record(DictationShortcut::name, combination);
        },
        [this] { shortcuts_.clear(DictationShortcut::name); }, scaffold);
    recorder_->setObjectName(QString::fromUtf8(DictationShortcut::name.data(),
                                               qsizetype(DictationShortcut::name.size())));
    label->setBuddy(recorder_);
    row->addWidget(label);
    row->addWidget(recorder_, 1);
    scaffold->addControl(row);
    recorder_->display(shortcuts_.shortcut(DictationShortcut::name));
    QObject::connect(&changes, &SettingsChanges::changed, this, [this](const QString& key) {
        if (key.toStdString() == DictationShortcut::name) {
            recorder_->display(shortcuts_.shortcut(DictationShortcut::name));
        }
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}

}  // namespace parlo
