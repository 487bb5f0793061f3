#ifndef PARLO_APP_SETTINGS_TRANSCRIBETAB_HPP
#define PARLO_APP_SETTINGS_TRANSCRIBETAB_HPP

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>

#include "app/StateSignals.hpp"
#include "app/settings/SettingsChanges.hpp"
#include "core/app/AppState.hpp"
#include "core/inject/Pasteboard.hpp"
#include "core/settings/UserDefaults.hpp"

namespace parlo {

// The Transcribe tab: choose or drop an audio or video file, follow its transcription and use the
// result (copy, save, rewrite). The work runs in the state; this only shows its values and calls
// it, so the GUI thread never waits for a file.
class TranscribeTab final : public QWidget {
  public:
    // The two file dialogs, replaceable so that tests can answer them. An empty answer means the
    // user cancelled; an empty function means the desktop's own dialog.
    struct Dialogs {
        std::function<QString()> chooseFile;
        std::function<QString(const QString& proposedName)> chooseSavePath;
    };

    TranscribeTab(AppState& state, UserDefaults& settings, SettingsChanges& settingsChanges,
                  Pasteboard& pasteboard, StateSignals& stateSignals, Dialogs dialogs = {},
                  QWidget* parent = nullptr);

    // True while a file is dragged over the tab (and would be taken).
    bool dropTargeted() const { return dropTargeted_; }

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void refresh();
    void reflectPolishSetting();
    void chooseFile();
    void transcribe(const QString& path);
    void copyResult();
    void saveResult();
    void setDropTargeted(bool targeted);
    QString askForFile();
    QString askForSavePath(const QString& proposedName);

    AppState& state_;
    UserDefaults& settings_;
    Pasteboard& pasteboard_;
    Dialogs dialogs_;
    bool dropTargeted_ = false;

    // Owned by this widget through Qt's parent chain.
    QPushButton* choose_;
    QCheckBox* polish_;
    QLabel* hint_;
    QWidget* progress_;
    QLabel* progressText_;
    QWidget* failure_;
    QLabel* failureText_;
    QWidget* result_;
    QLabel* resultTitle_;
    QPlainTextEdit* resultText_;
    QPushButton* rewrite_;
    QLabel* saveError_;
    QWidget* dropOutline_;
};

}  // namespace parlo

#endif
