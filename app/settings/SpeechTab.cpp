/*
 * Binds two combo boxes to the speech engine and Whisper model settings and shows the results of
 * two status checks. showSettings copies the settings into the controls with showing_ raised, so
 * the currentIndexChanged handlers write back only what the user picks; changes made elsewhere
 * arrive through SettingsChanges and run showSettings again. Each showEvent starts both checks
 * through runInBackground: the first function does the work, the second updates a label with its
 * result afterwards. The Check status button stays disabled while its check runs.
 */
#include "app/settings/SpeechTab.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <utility>

#include "app/Background.hpp"
#include "app/settings/FormStyle.hpp"
#include "core/app/SpeechEngines.hpp"
#include "core/stt/SystemSTTEngine.hpp"
#include "core/view/SpeechSettingsModel.hpp"

namespace parlo {
namespace {

// Built from the explicit size, so a string_view without a terminating null converts correctly.
QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// Each item shows the choice's label and carries its value as item data, which select and the
// change handlers go by.
void fillChoices(QComboBox& box, const std::vector<SpeechSettingsModel::Choice>& choices) {
    for (const auto& choice : choices) {
        box.addItem(text(choice.label), text(choice.value));
    }
}

// Selects the item carrying `value`; a value the box does not offer is added, so that a setting
// made elsewhere is shown as it is rather than as something else.
void select(QComboBox& box, const QString& value) {
    // Matches item data, not the shown label.
    int index = box.findData(value);
    if (index < 0) {
        box.addItem(value, value);
        index = box.count() - 1;
    }
    box.setCurrentIndex(index);
}

// Returns a parentless row; the layout it is added to gives it its parent. The control takes the
// width left after the label (stretch 1).
QWidget* labelled(const QString& label, QWidget* control) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(label));
    layout->addWidget(control, 1);
    return row;
}

}  // namespace

SpeechTab::SpeechTab(UserDefaults& settings, SettingsChanges& changes, Pasteboard& pasteboard,
                     Checks checks)
    : settings_(settings),
      pasteboard_(pasteboard),
      checks_(std::move(checks)),
      whisperSection_(new QWidget),
      systemCaption_(FormStyle::caption(QStringLiteral(
          "PocketSphinx's model comes with the pocketsphinx-en-us package; nothing is "
          "downloaded."))),
      systemStatus_(QStringLiteral("Click below to check")),
      check_(QStringLiteral("Check status")),
      copyCommand_(QStringLiteral("Copy install command")),
      aiStatus_(QStringLiteral("Checking…")) {
    // The boxes are filled and set by showSettings before any handler is connected, so building
    // the tab writes no setting.
    fillChoices(engine_, SpeechSettingsModel::engines());
    fillChoices(model_, SpeechSettingsModel::whisperModels());
    engine_.setToolTip(
        QStringLiteral("PocketSphinx runs on this computer with no download; "
                       "Whisper downloads a model on first use."));
    model_.setToolTip(
        QStringLiteral("Larger models are more accurate but slower and bigger to download."));

    auto* whisper = new QVBoxLayout(whisperSection_);
    whisper->setContentsMargins(0, 0, 0, 0);
    whisper->addWidget(labelled(QStringLiteral("Whisper model"), &model_));
    whisper->addWidget(FormStyle::caption(
        QStringLiteral("Model downloads on first use; switching takes effect on next utterance.")));

    systemStatus_.setFont(FormStyle::captionFont(systemStatus_.font()));
    systemStatus_.setWordWrap(true);
    aiStatus_.setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(&check_);
    buttons->addWidget(&copyCommand_);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labelled(QStringLiteral("STT engine"), &engine_));
    layout->addWidget(whisperSection_);
    layout->addWidget(systemCaption_);
    layout->addSpacing(12);
    layout->addWidget(FormStyle::heading(QStringLiteral("PocketSphinx model (en-US)")));
    layout->addWidget(&systemStatus_);
    layout->addWidget(
        FormStyle::caption(QStringLiteral("Install or repair it with your package manager: ") +
                           text(SpeechSettingsModel::installCommand)));
    layout->addLayout(buttons);
    layout->addSpacing(12);
    layout->addWidget(FormStyle::heading(QStringLiteral("Local AI model (editor LLM)")));
    layout->addWidget(&aiStatus_);
    layout->addWidget(FormStyle::caption(QStringLiteral(
        "Used by the local model editor to polish dictation. When unavailable, the deterministic "
        "fallback editor is used.")));
    layout->addStretch(1);

    showSettings();
    // Connected only after the first showSettings, for the reason given where the boxes are
    // filled.
    QObject::connect(&engine_, &QComboBox::currentIndexChanged, this, [this] {
        // The stored value is the item's data, not its label.
        if (!showing_) {
            settings_.set(SpeechEngines::engineKey, engine_.currentData().toString().toStdString());
        }
        // Runs after a user's choice too, so the Whisper section and the PocketSphinx caption
        // follow the new engine; its own select calls write nothing, since it raises showing_.
        showSettings();
    });
    QObject::connect(&model_, &QComboBox::currentIndexChanged, this, [this] {
        if (!showing_) {
            settings_.set(SpeechEngines::whisperModelKey,
                          model_.currentData().toString().toStdString());
        }
    });
    QObject::connect(&changes, &SettingsChanges::changed, this, [this](const QString& key) {
        // Settings are reported by key as text; keys other than these two are ignored.
        if (key == text(SpeechEngines::engineKey) || key == text(SpeechEngines::whisperModelKey)) {
            showSettings();
        }
    });
    QObject::connect(&check_, &QPushButton::clicked, this, [this] { checkSystemModel(); });
    QObject::connect(&copyCommand_, &QPushButton::clicked, this,
                     [this] { pasteboard_.setString(SpeechSettingsModel::installCommand); });
}

void SpeechTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Both checks run again on each show, so the status reflects installs made while the tab was
    // hidden.
    checkSystemModel();
    checkLanguageModel();
}

void SpeechTab::showSettings() {
    showing_ = true;
    // The stored engine text goes through engineValue before it is selected, and the same result
    // decides below which section is shown.
    const std::string engine =
        SpeechSettingsModel::engineValue(settings_.string(SpeechEngines::engineKey));
    select(engine_, QString::fromStdString(engine));
    select(model_, QString::fromStdString(SpeechEngines::whisperModel(settings_)));
    // Exactly one of whisperSection_ and systemCaption_ is visible, chosen by whether the engine
    // is Whisper.
    const bool whisper = engine == SpeechEngines::whisperValue;
    whisperSection_->setVisible(whisper);
    systemCaption_->setVisible(!whisper);
    showing_ = false;
}

void SpeechTab::checkSystemModel() {
    // Disabled until the result arrives, so a second click cannot start a second check alongside
    // the first.
    check_.setEnabled(false);
    runInBackground(
        this,
        [installed = checks_.systemModelInstalled, folder = SystemSTTEngine::modelPath(settings_)] {
            // With no check function the model counts as not installed.
            return std::make_pair(installed ? installed() : false, folder);
        },
        [this](std::pair<bool, std::filesystem::path> result) {
            systemStatus_.setText(QString::fromStdString(
                SpeechSettingsModel::systemModelStatus(result.first, result.second)));
            // Enabled again only once the label shows the result.
            check_.setEnabled(true);
        });
}

void SpeechTab::checkLanguageModel() {
    // The label goes back to Checking… on each start, so an old answer is not shown while the new
    // one is pending.
    aiStatus_.setText(QStringLiteral("Checking…"));
    runInBackground(
        this,
        [reason = checks_.languageModelUnavailableReason]() -> std::optional<std::string> {
            // With no check function, the fixed reason is reported; a function returning nullopt
            // means a model answers.
            return reason ? reason() : std::optional<std::string>("no language model is set up");
        },
        [this](std::optional<std::string> reason) {
            aiStatus_.setText(
                QString::fromStdString(SpeechSettingsModel::languageModelStatus(reason)));
        });
}

}  // namespace parlo
