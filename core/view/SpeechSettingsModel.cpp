/*
 * Builds the speech settings' choice lists and status lines as plain values: fixed engine and
 * Whisper model lists, normalisation of the stored engine, and a microphone list that always
 * includes the stored device.
 */
#include "core/view/SpeechSettingsModel.hpp"

#include <algorithm>

namespace parlo {

std::vector<SpeechSettingsModel::Choice> SpeechSettingsModel::engines() {
    return {{"system", "PocketSphinx (default)"},
            {"whisper", "Whisper (fallback; downloads a model)"}};
}

std::vector<SpeechSettingsModel::Choice> SpeechSettingsModel::whisperModels() {
    // The sizes of the files Parlo downloads (quantised where the hub offers it).
    return {{"openai_whisper-large-v3-turbo", "large-v3-turbo (~574 MB, fast)"},
            {"openai_whisper-large-v3", "large-v3 (~1.1 GB, accurate)"},
            {"openai_whisper-base.en", "base.en (~148 MB, tiny)"}};
}

std::string SpeechSettingsModel::engineValue(const std::optional<std::string>& stored) {
    // An unset or unknown stored value maps to "system", so the engine choice always has a
    // matching entry.
    return stored == "whisper" ? "whisper" : "system";
}

std::string SpeechSettingsModel::systemModelStatus(bool installed,
                                                   const std::filesystem::path& folder) {
    if (installed) {
        return "Status: installed (" + folder.string() + ")";
    }
    return "Status: not installed — no model in " + folder.string();
}

std::string SpeechSettingsModel::languageModelStatus(
    const std::optional<std::string>& unavailableReason) {
    if (!unavailableReason) {
        return "Status: available";
    }
    return "Status: unavailable (" + *unavailableReason + ")";
}

std::vector<SpeechSettingsModel::Choice> SpeechSettingsModel::microphones(
    const std::vector<InputDevice>& devices, const std::string& stored) {
    // The empty value comes first, so an empty stored setting always matches it and adds no extra
    // row.
    std::vector<Choice> choices{{"", "System default"}};
    for (const InputDevice& device : devices) {
        // A device with no name falls back to its uid as the label.
        choices.push_back({device.uid, device.name.empty() ? device.uid : device.name});
    }
    const bool present = std::any_of(choices.begin(), choices.end(),
                                     [&](const Choice& choice) { return choice.value == stored; });
    if (!present) {
        // For example, a stored "usb-mic" with no device of that uid adds a last choice labelled
        // "usb-mic (not connected)".
        choices.push_back({stored, stored + " (not connected)"});
    }
    return choices;
}

}  // namespace parlo
