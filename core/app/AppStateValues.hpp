#ifndef PARLO_CORE_APP_APPSTATEVALUES_HPP
#define PARLO_CORE_APP_APPSTATEVALUES_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app/SettingsTab.hpp"
#include "core/pipeline/DictationStatus.hpp"
#include "core/pipeline/FileTranscribeStatus.hpp"
#include "core/shape/OutputShape.hpp"

namespace parlo {

// What the menu, the settings window and the panels show, as plain values.
struct AppStateValues {
    static constexpr std::size_t historyLimit = 5;

    std::string status{DictationStatus::idle};  // the status line
    float level = 0.0F;                         // the latest microphone level
    std::vector<std::string> history;           // the latest outputs, newest first
    std::optional<std::string> lastOutput;      // the last delivered dictation
    OutputShape lastShape;                      // the shape of the last transcribed dictation
    std::optional<OutputShape> oneShotShape;    // forced from the menu for the next dictation
    std::vector<OutputShape> availableShapes;
    bool hotkeyActive = false;            // the shortcut is being monitored
    bool micDenied = false;               // no microphone answered at the last check
    bool accessibilityTrusted = true;     // typing into other applications worked at the last check
    bool modelReady = false;              // the speech model is prepared
    std::optional<double> modelProgress;  // while preparing, when known
    bool isDownloadingHUD = false;        // the indicator shows the model download after a press
    bool aiAvailable = false;             // a language model answered at launch
    bool aiWarmedUp = false;              // the model finished its warm-up or answered once
    bool dictationShortcutSet = false;    // a dictation shortcut is recorded
    FileTranscribeStatus transcribeStatus;
    std::string transcribeResult;
    std::optional<std::string> transcribeFileName;
    SettingsTab settingsTab = SettingsTab::general;  // the tab the settings window shows
    // Records stored in the history since launch: views that list the history read it again
    // when this moves (a record is stored after its dictation is announced).
    std::uint64_t storedRecords = 0;

    friend bool operator==(const AppStateValues&, const AppStateValues&) = default;
};

}  // namespace parlo

#endif
