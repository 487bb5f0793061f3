#ifndef PARLO_CORE_APP_APPPROPERTY_HPP
#define PARLO_CORE_APP_APPPROPERTY_HPP

namespace parlo {

// Names the observable properties of the application state, for change notifications.
enum class AppProperty {
    status,
    level,
    history,
    lastOutput,
    lastShape,
    oneShotShape,
    availableShapes,
    hotkeyActive,
    micDenied,
    accessibilityTrusted,
    modelReady,
    modelProgress,
    isDownloadingHUD,
    aiAvailable,
    aiWarmedUp,
    dictationShortcutSet,
    transcribeStatus,
    transcribeResult,
    transcribeFileName,
    settingsTab,
    storedRecords,
};

}  // namespace parlo

#endif
