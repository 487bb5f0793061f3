#ifndef PARLO_CORE_AUDIO_INPUTDEVICE_HPP
#define PARLO_CORE_AUDIO_INPUTDEVICE_HPP

#include <string>

namespace parlo {

// One microphone the user can pick. `uid` is what `preferredMicrophoneUID` stores.
struct InputDevice {
    std::string uid;
    std::string name;  // for people
    bool isDefault = false;

    friend bool operator==(const InputDevice&, const InputDevice&) = default;
};

}  // namespace parlo

#endif
