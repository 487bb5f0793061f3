#ifndef PARLO_APP_ONBOARDING_HOTKEYSTEP_HPP
#define PARLO_APP_ONBOARDING_HOTKEYSTEP_HPP

#include <QWidget>

#include "app/settings/SettingsChanges.hpp"
#include "app/settings/ShortcutRecorder.hpp"
#include "core/activation/ShortcutRegistry.hpp"

namespace parlo {

// "Record your shortcut": the recorder of the dictation shortcut, as in the General tab.
class HotkeyStep final : public QWidget {
  public:
    HotkeyStep(UserDefaults& settings, SettingsChanges& changes, QWidget* parent = nullptr);

  private:
    ShortcutRegistry shortcuts_;
    ShortcutRecorder* recorder_ = nullptr;
};

}  // namespace parlo

#endif
