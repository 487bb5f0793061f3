#ifndef PARLO_CORE_VIEW_ONBOARDINGCONTROLTEXTS_HPP
#define PARLO_CORE_VIEW_ONBOARDINGCONTROLTEXTS_HPP

#include <string>
#include <string_view>
#include <vector>

#include "core/view/SpeechSettingsModel.hpp"

namespace parlo {

// The labels and captions of the wizard's controls, some of which follow the control's value.
class OnboardingControlTexts {
  public:
    static constexpr std::string_view shortcutLabel = "Activation shortcut:";
    static constexpr std::string_view polishToggle = "Polish dictation with on-device AI";
    static constexpr std::string_view polishAdvanced =
        "Advanced: you can view and edit the exact instructions Parlo gives the AI for each app "
        "shape in Settings \u2192 Shapes.";
    static constexpr std::string_view loginToggle = "Start Parlo automatically at login";
    static constexpr std::string_view historyToggle = "Save dictation history (encrypted)";

    // What the Whisper engine downloads for its default model, as the speech settings label it.
    static constexpr std::string_view whisperDownloadSize = "about 574 MB";

    // The system engine first (the recommended one), then Whisper; the values are `sttEngine`'s.
    static std::vector<SpeechSettingsModel::Choice> engines();
    // The caption under the engine choice for the chosen value.
    static std::string engineNote(std::string_view engineValue);
    // The caption under the polish switch, an example of what on and off do.
    static std::string polishCaption(bool enabled);
};

}  // namespace parlo

#endif
