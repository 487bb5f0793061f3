#ifndef PARLO_APP_ONBOARDING_MICROPHONESTEP_HPP
#define PARLO_APP_ONBOARDING_MICROPHONESTEP_HPP

#include <QWidget>

#include "app/settings/MicrophonePicker.hpp"

namespace parlo {

// "Choose your microphone": the microphone picker of the settings.
class MicrophoneStep final : public QWidget {
  public:
    MicrophoneStep(UserDefaults& settings, SettingsChanges& changes,
                   MicrophonePicker::DeviceList listDevices, QWidget* parent = nullptr);
};

}  // namespace parlo

#endif
