/*
 * Builds the wizard's engine choices and the captions that follow a control's value, each from
 * fixed text plus the shared download-size label.
 */
#include "core/view/OnboardingControlTexts.hpp"

#include "core/app/SpeechEngines.hpp"

namespace parlo {

std::vector<SpeechSettingsModel::Choice> OnboardingControlTexts::engines() {
    return {{std::string(SpeechEngines::systemValue), "PocketSphinx (recommended)"},
            {std::string(SpeechEngines::whisperValue),
             "Whisper (downloads its model once, " + std::string(whisperDownloadSize) + ")"}};
}

std::string OnboardingControlTexts::engineNote(std::string_view engineValue) {
    // Only an exact match with the whisper value gets the download caption; any other value,
    // including an empty or unknown one, gets the system engine's caption.
    if (engineValue == SpeechEngines::whisperValue) {
        return "The Whisper model (" + std::string(whisperDownloadSize) +
               ") downloads once, the first time you dictate.";
    }
    return "Uses the speech model of the pocketsphinx-en-us package \u2014 no download needed.";
}

std::string OnboardingControlTexts::polishCaption(bool enabled) {
    if (enabled) {
        return "On: \u201cum, so like send it tomorrow\u201d \u2192 \u201cSend it tomorrow.\u201d";
    }
    return "Off: Parlo inserts exactly what you said, word for word \u2014 no AI, no cleanup.";
}

}  // namespace parlo
