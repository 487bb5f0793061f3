#ifndef PARLO_APP_SETTINGS_SPEECHTAB_HPP
#define PARLO_APP_SETTINGS_SPEECHTAB_HPP

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/settings/SettingsChanges.hpp"
#include "core/inject/Pasteboard.hpp"
#include "core/settings/UserDefaults.hpp"

namespace parlo {

// The STT tab: the speech engine and Whisper model, whether PocketSphinx's model is installed,
// and whether a local language model answers. Both checks run off the GUI thread each time the
// tab is shown.
class SpeechTab final : public QWidget {
  public:
    struct Checks {
        std::function<bool()> systemModelInstalled;
        // nullopt when a model answers; may take seconds.
        std::function<std::optional<std::string>()> languageModelUnavailableReason;
    };

    SpeechTab(UserDefaults& settings, SettingsChanges& changes, Pasteboard& pasteboard,
              Checks checks);

    // For tests: what the tab shows.
    QComboBox& engineBox() { return engine_; }
    QComboBox& modelBox() { return model_; }
    const QWidget& whisperSection() const { return *whisperSection_; }
    const QLabel& systemCaption() const { return *systemCaption_; }
    const QLabel& systemModelStatus() const { return systemStatus_; }
    const QLabel& languageModelStatus() const { return aiStatus_; }
    QPushButton& checkButton() { return check_; }
    QPushButton& copyCommandButton() { return copyCommand_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void showSettings();
    void checkSystemModel();
    void checkLanguageModel();

    UserDefaults& settings_;
    Pasteboard& pasteboard_;
    Checks checks_;
    QComboBox engine_;
    QComboBox model_;
    QWidget* whisperSection_;
    QLabel* systemCaption_;
    QLabel systemStatus_;
    QPushButton check_;
    QPushButton copyCommand_;
    QLabel aiStatus_;
    bool showing_ = false;  // controls being set from the settings: not the user's choice
};

}  // namespace parlo

#endif
