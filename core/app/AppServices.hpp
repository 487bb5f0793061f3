#ifndef PARLO_CORE_APP_APPSERVICES_HPP
#define PARLO_CORE_APP_APPSERVICES_HPP

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/activation/GrabOutcome.hpp"
#include "core/activation/HotkeyMonitor.hpp"
#include "core/activation/ShortcutRegistry.hpp"
#include "core/app/ApplicationControl.hpp"
#include "core/app/EditWindow.hpp"
#include "core/app/PermissionProbes.hpp"
#include "core/app/RecordingIndicator.hpp"
#include "core/app/RewritePanel.hpp"
#include "core/app/Sleeper.hpp"
#include "core/app/SpeechEngines.hpp"
#include "core/audio/AudioCaptureProtocol.hpp"
#include "core/editor/AIEditor.hpp"
#include "core/history/HistoryStoreOpener.hpp"
#include "core/inject/Pasteboard.hpp"
#include "core/inject/TextInjector.hpp"
#include "core/personalization/PersonalizationStore.hpp"
#include "core/settings/UserDefaults.hpp"
#include "core/shape/AppContextProvider.hpp"
#include "core/shape/ShapeResolver.hpp"
#include "core/shape/ShapeStore.hpp"
#include "core/stats/UsageStatsStore.hpp"
#include "core/util/Clock.hpp"
#include "core/util/Logger.hpp"
#include "core/util/MainQueue.hpp"

namespace parlo {

// Every long-lived service of the application, composed once: by the desktop factory for the
// real application, by tests with scripted ones. AppState owns the set for the life of the
// process. Members are destroyed in reverse order, so each one outlives those declared after it
// (which may refer to it).
struct AppServices {
    // What the services below refer to without owning (the keyboard the injectors type with, the
    // keyring the history key lives in, …); destroyed last.
    std::vector<std::shared_ptr<void>> foundations;

    std::shared_ptr<Logger> logger;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<UserDefaults> settings;
    std::shared_ptr<MainQueue> mainQueue;  // the GUI thread
    std::shared_ptr<Sleeper> sleeper;
    PermissionProbes permissions;
    // Whether a language model answers; asked once, when the state is made.
    std::function<bool()> aiAvailable;
    // Why no language model answers, for the settings; nullopt when one does. Blocks for a while.
    std::function<std::optional<std::string>()> aiUnavailableReason;

    // The application's side: the GUI effects and the application as a whole.
    std::shared_ptr<RecordingIndicator> indicator;
    std::shared_ptr<RewritePanel> rewritePanel;
    std::shared_ptr<EditWindow> editWindow;
    std::shared_ptr<Pasteboard> pasteboard;
    std::shared_ptr<ApplicationControl> application;

    std::shared_ptr<ShortcutRegistry> shortcuts;
    std::shared_ptr<HotkeyMonitor> monitor;
    // How the latest attempt to take the dictation shortcut went, for the settings.
    std::function<GrabOutcome()> shortcutGrab;
    std::shared_ptr<AudioCaptureProtocol> capture;
    std::shared_ptr<AppContextProvider> appContext;
    SpeechEngines::Makers engines;
    std::shared_ptr<AIEditor> editor;          // the language model
    std::shared_ptr<AIEditor> fallbackEditor;  // the deterministic editor
    std::shared_ptr<TextInjector> injector;
    std::shared_ptr<ShapeStore> shapeStore;
    std::shared_ptr<ShapeResolver> resolver;
    std::shared_ptr<PersonalizationStore> personalization;
    std::shared_ptr<HistoryStoreOpener> history;
    std::shared_ptr<UsageStatsStore> usage;
};

}  // namespace parlo

#endif
