#ifndef PARLO_APP_SETTINGS_MICROPHONEPICKER_HPP
#define PARLO_APP_SETTINGS_MICROPHONEPICKER_HPP

#include <QComboBox>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/settings/SettingsChanges.hpp"
#include "core/audio/InputDevice.hpp"
#include "core/settings/UserDefaults.hpp"

namespace parlo {

// "Microphone": the system default or one of the sound server's sources, stored by source name
// in `preferredMicrophoneUID`. The list is asked for each time the picker is shown, off the GUI
// thread (a sound server may take its time).
class MicrophonePicker final : public QWidget {
  public:
    static constexpr std::string_view key = "preferredMicrophoneUID";
    using DeviceList = std::function<std::vector<InputDevice>()>;

    MicrophonePicker(UserDefaults& settings, SettingsChanges& changes, DeviceList listDevices);

    QComboBox& box() { return box_; }
    // Whether the latest device list has arrived since the picker was last shown.
    bool listed() const { return listed_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void fill();

    UserDefaults& settings_;
    DeviceList listDevices_;
    QComboBox box_;
    std::vector<InputDevice> devices_;
    bool listed_ = false;
    bool filling_ = false;  // choices being replaced: not the user's choice
};

}  // namespace parlo

#endif
