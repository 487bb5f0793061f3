#include "app/onboarding/PolishStep.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "app/onboarding/SettingToggle.hpp"
#include "app/onboarding/StepScaffold.hpp"
#include "app/settings/FormStyle.hpp"
#include "core/view/GeneralTabModel.hpp"
#include "core/view/OnboardingControlTexts.hpp"

namespace parlo {
namespace {

QString captionText(bool on) {
    return QString::fromStdString(OnboardingControlTexts::polishCaption(on));
}

}  // namespace

PolishStep::PolishStep(UserDefaults& settings, SettingsChanges& changes, QWidget* parent)
    : QWidget(parent) {
    auto* scaffold =
        new StepScaffold(*OnboardingStepContent::of(OnboardingWizardModel::Step::aiPolish), this);
    auto* toggle =
        new SettingToggle(OnboardingControlTexts::polishToggle, settings, changes,
                          GeneralTabModel::polishKey, GeneralTabModel::defaultPolish, {}, scaffold);
    auto* caption = FormStyle::caption(captionText(toggle->isChecked()), scaffold);
    caption->setObjectName(QStringLiteral("polishCaption"));
    // The switch shows another writer's change without a signal; the caption follows the switch
    // either way, after it (connections run in order).
    QObject::connect(toggle, &QCheckBox::toggled, caption,
                     [caption](bool on) { caption->setText(captionText(on)); });
    QObject::connect(&changes, &SettingsChanges::changed, caption,
                     [caption, toggle] { caption->setText(captionText(toggle->isChecked())); });
    scaffold->addControl(toggle);
    scaffold->addControl(caption);
    scaffold->addControl(FormStyle::caption(
        QString::fromUtf8(OnboardingControlTexts::polishAdvanced.data(),
                          static_cast<qsizetype>(OnboardingControlTexts::polishAdvanced.size())),
        scaffold));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}

}  // namespace parlo
