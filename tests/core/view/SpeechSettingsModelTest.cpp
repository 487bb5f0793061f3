// What the speech settings and the microphone picker offer and say.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/view/SpeechSettingsModel.hpp"

namespace parlo {
namespace {

using Choice = SpeechSettingsModel::Choice;

// Only the exact lowercase "whisper" selects Whisper. A missing value, any other string and a
// differently cased "Whisper" all fall back to "system".
TEST(SpeechSettingsModel, AnythingButWhisperIsTheSystemEngine) {
    for (const auto& [stored, value] :
         std::vector<std::pair<std::optional<std::string>, std::string>>{{std::nullopt, "system"},
                                                                         {"apple", "system"},
                                                                         {"system", "system"},
                                                                         {"whisper", "whisper"},
                                                                         {"Whisper", "system"}}) {
        EXPECT_EQ(SpeechSettingsModel::engineValue(stored), value) << stored.value_or("(none)");
    }
}

TEST(SpeechSettingsModel, TheWhisperModelsAreTheThreeThatCanBeDownloaded) {
    // Checking by index fixes the order as well as the values.
    const auto models = SpeechSettingsModel::whisperModels();
    ASSERT_EQ(models.size(), 3U);
    EXPECT_EQ(models[0].value, "openai_whisper-large-v3-turbo");
    EXPECT_EQ(models[1].value, "openai_whisper-large-v3");
    EXPECT_EQ(models[2].value, "openai_whisper-base.en");
}

// The path or the error text is embedded verbatim. A missing error (nullopt) means the language
// model is available.
TEST(SpeechSettingsModel, StatusLines) {
    EXPECT_EQ(SpeechSettingsModel::systemModelStatus(true, "/usr/share/pocketsphinx/model/en-us"),
              "Status: installed (/usr/share/pocketsphinx/model/en-us)");
    EXPECT_EQ(SpeechSettingsModel::systemModelStatus(false, "/opt/model"),
              "Status: not installed — no model in /opt/model");
    EXPECT_EQ(SpeechSettingsModel::languageModelStatus(std::nullopt), "Status: available");
    EXPECT_EQ(SpeechSettingsModel::languageModelStatus("no server answers at x"),
              "Status: unavailable (no server answers at x)");
}

TEST(SpeechSettingsModel, MicrophonesKeepAStoredDeviceThatIsGone) {
    // InputDevice is given as id, display name and a flag.
    const std::vector<InputDevice> devices{{"mic", "Virtual microphone", true}, {"usb", "", false}};
    // The first choice is always "System default" with an empty id. A device with an empty name is
    // labelled by its id ("usb").
    EXPECT_EQ(SpeechSettingsModel::microphones(devices, ""),
              (std::vector<Choice>{
                  {"", "System default"}, {"mic", "Virtual microphone"}, {"usb", "usb"}}));
    // A stored id that no device matches is appended with "(not connected)", so the picker can
    // still show the saved choice.
    EXPECT_EQ(SpeechSettingsModel::microphones({}, "headset").back(),
              (Choice{"headset", "headset (not connected)"}));
    // A stored id that is among the devices adds no extra choice: still three.
    EXPECT_EQ(SpeechSettingsModel::microphones(devices, "mic").size(), 3U);
}

}  // namespace
}  // namespace parlo
