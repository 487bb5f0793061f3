#ifndef PARLO_APP_SETTINGS_GENERALTAB_HPP
#define PARLO_APP_SETTINGS_GENERALTAB_HPP

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string_view>

#include "app/settings/SettingsChanges.hpp"
#include "app/settings/ShortcutRecorder.hpp"
#include "core/activation/GrabOutcome.hpp"
#include "core/activation/ShortcutRegistry.hpp"
#include "core/app/LoginItem.hpp"
#include "core/settings/UserDefaults.hpp"

namespace parlo {

// The General settings tab: start at login, the dictation shortcut, the microphone, the
// indicator's opacity and what happens after a dictation. Every control writes its setting as
// soon as it changes and follows changes made anywhere else (another window, another process)
// without writing them back.
class GeneralTab final : public QWidget {
  public:
    // `shortcutGrab` answers the shortcut monitor's latest attempt to receive the dictation
    // shortcut (ShortcutHotkeyMonitor::shortcutGrab()); it is asked on the GUI thread, a few times
    // after each change, since the monitor grabs on its own thread. `microphonePicker` (may be
    // null) becomes the tab's child, placed in the microphone row.
    GeneralTab(UserDefaults& settings, SettingsChanges& changes, LoginItem& loginItem,
               std::function<GrabOutcome()> shortcutGrab, QWidget* microphonePicker,
               QWidget* parent = nullptr);

  protected:
    // Shows the login item as the system has it, which the user may have changed elsewhere.
    void showEvent(QShowEvent* event) override;

  private:
    void buildForm(QWidget* microphonePicker);
    // Shows the stored value of `key` in its control, without writing anything.
    void refresh(std::string_view key);
    void refreshAll();
    // Asks for the grab outcome now and a few times more while the monitor catches up.
    void watchShortcutGrab();
    void showShortcutWarning();

    UserDefaults& settings_;
    ShortcutRegistry shortcuts_;
    LoginItem& loginItem_;
    std::function<GrabOutcome()> shortcutGrab_;

    // Owned by the tab through Qt's parent chain.
    QCheckBox* launchAtLogin_ = nullptr;
    ShortcutRecorder* recorder_ = nullptr;
    QWidget* shortcutWarning_ = nullptr;
    QLabel* shortcutWarningText_ = nullptr;
    QLabel* opacityLabel_ = nullptr;
    QSlider* opacity_ = nullptr;
    QCheckBox* polish_ = nullptr;
    QLabel* polishCaption_ = nullptr;
    QCheckBox* offerRewrites_ = nullptr;
    QWidget* popupRow_ = nullptr;
    QComboBox* popupSeconds_ = nullptr;
    QCheckBox* editWindow_ = nullptr;

    QTimer grabPoll_;
    int pollsLeft_ = 0;
};

}  // namespace parlo

#endif
