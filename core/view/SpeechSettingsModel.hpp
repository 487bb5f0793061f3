#ifndef PARLO_CORE_VIEW_SPEECHSETTINGSMODEL_HPP
#define PARLO_CORE_VIEW_SPEECHSETTINGSMODEL_HPP

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/audio/InputDevice.hpp"

namespace parlo {

// What the speech settings show: the engine and model choices, the status lines of the speech
// model and of the local language model, and the microphone choices.
class SpeechSettingsModel {
  public:
    struct Choice {
        std::string value;  // what the setting stores
        std::string label;
        friend bool operator==(const Choice&, const Choice&) = default;
    };

    static constexpr std::string_view installCommand = "sudo apt install pocketsphinx-en-us";

    static std::vector<Choice> engines();
    // Labelled with the size of the file each one downloads.
    static std::vector<Choice> whisperModels();
    // The engine choice's value for whatever `sttEngine` holds (anything but "whisper" is the
    // system engine).
    static std::string engineValue(const std::optional<std::string>& stored);

    static std::string systemModelStatus(bool installed, const std::filesystem::path& folder);
    // nullopt reason: a model answers.
    static std::string languageModelStatus(const std::optional<std::string>& unavailableReason);

    // "System default" (the empty value), then the devices in the server's order. A stored
    // device that is not connected now stays choosable (and chosen), so that the setting is
    // never lost while it is away.
    static std::vector<Choice> microphones(const std::vector<InputDevice>& devices,
                                           const std::string& stored);
};

}  // namespace parlo

#endif
