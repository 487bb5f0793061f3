/*
 * Assembles the Linux implementations into one AppServices. The order matters: many services take
 * plain references to the logger, settings, secrets, keyboard, pasteboard and app context. Those
 * objects must exist before them and be kept alive by the shared pointers stored in the result.
 * The permission and engine hooks are lambdas that capture those objects.
 */
#include "platform/linux/DesktopServices.hpp"

#include <chrono>

#include "core/activation/ShortcutHotkeyMonitor.hpp"
#include "core/app/AccessibilityProbeProcess.hpp"
#include "core/app/SystemSleeper.hpp"
#include "core/audio/AudioCapture.hpp"
#include "core/editor/DeterministicFallbackEditor.hpp"
#include "core/editor/LocalModelEditor.hpp"
#include "core/inject/InjectionStrategy.hpp"
#include "core/inject/PasteboardInjector.hpp"
#include "core/inject/SyntheticKeysInjector.hpp"
#include "core/stt/SystemSTTEngine.hpp"
#include "core/stt/WhisperEngine.hpp"
#include "core/util/SyslogLogger.hpp"
#include "core/util/SystemClock.hpp"
#include "platform/linux/AccessibilityInjector.hpp"
#include "platform/linux/DesktopPermissions.hpp"
#include "platform/linux/PulseAudioInput.hpp"
#include "platform/linux/PulseServerQuery.hpp"
#include "platform/linux/SecretServiceStore.hpp"
#include "platform/linux/WorkspaceAppContext.hpp"
#include "platform/linux/X11Display.hpp"
#include "platform/linux/X11GlobalKeyboard.hpp"
#include "platform/linux/XTestKeyboard.hpp"

namespace parlo {

AppServices DesktopServices::build(Gui gui, const XdgPaths& paths,
                                   const std::filesystem::path& executable) {
    AppServices s;
    // Read once from the environment and given to every X-based piece, so they all use the same
    // display.
    const auto display = X11Display::nameFromEnvironment();

    s.logger = std::make_shared<SyslogLogger>();
    s.clock = std::make_shared<SystemClock>();
    // The settings take the logger, so the logger is created first.
    s.settings = std::make_shared<UserDefaults>(paths.settingsFile(), *s.logger);
    s.mainQueue = std::move(gui.mainQueue);
    s.sleeper = std::make_shared<SystemSleeper>();

    const auto desktop = std::make_shared<DesktopPermissions>(*s.logger, display);
    const auto secrets = std::make_shared<SecretServiceStore>();
    const auto keyboard = std::make_shared<XTestKeyboard>(display);
    // The only owners of the permissions, secret store and keyboard kept in the result. Later
    // objects refer to them by reference or through lambdas.
    s.foundations = {desktop, secrets, keyboard};
    s.permissions.accessibilityTrusted = [desktop] { return desktop->accessibilityTrusted(); };
    s.permissions.inputMonitoringGranted = [desktop] { return desktop->inputMonitoringGranted(); };
    // Uses the default sound server.
    s.permissions.microphoneAuthorized = [] { return PulseServerQuery::microphoneAuthorized(); };
    s.permissions.freshProcessTrusted = &AccessibilityProbeProcess::run;

    // These must be moved in before the injectors below take a reference to the pasteboard.
    s.indicator = std::move(gui.indicator);
    s.rewritePanel = std::move(gui.rewritePanel);
    s.editWindow = std::move(gui.editWindow);
    s.pasteboard = std::move(gui.pasteboard);
    s.application = std::move(gui.application);

    s.shortcuts = std::make_shared<ShortcutRegistry>(*s.settings);
    const auto monitor = std::make_shared<ShortcutHotkeyMonitor>(
        std::make_unique<X11GlobalKeyboard>(display), *s.shortcuts, *s.logger);
    s.monitor = monitor;
    s.shortcutGrab = [monitor] { return monitor->shortcutGrab(); };
    s.capture = std::make_shared<AudioCapture>(60, std::chrono::seconds(3),
                                               std::make_shared<PulseAudioInput>(), *s.settings);
    s.appContext = std::make_shared<WorkspaceAppContext>(display);

    UserDefaults& settings = *s.settings;
    Logger& logger = *s.logger;
    // Captures references into objects owned by s.settings and s.logger, so the factories stay
    // valid only while those shared pointers live. The model folder is copied when built.
    s.engines.system = [&settings, &logger, executable] {
        return std::make_shared<SystemSTTEngine>(settings, logger, executable);
    };
    s.engines.whisper = [&settings, modelFolder = paths.modelFolder()](const std::string& model) {
        WhisperEngine::Options options;
        options.modelFolder = modelFolder;
        return std::make_shared<WhisperEngine>(model, settings, options);
    };

    const auto editor = std::make_shared<LocalModelEditor>(*s.settings, *secrets, *s.logger);
    s.editor = editor;
    s.aiAvailable = [editor] { return editor->isAvailable(); };
    s.aiUnavailableReason = [editor] { return editor->unavailableReason(); };
    s.fallbackEditor = std::make_shared<DeterministicFallbackEditor>();
    // The injectors are passed in this order: pasteboard, then synthetic keys, then accessibility.
    // The first two share the one keyboard.
    s.injector = std::make_shared<InjectionStrategy>(std::vector<std::shared_ptr<TextInjector>>{
        std::make_shared<PasteboardInjector>(*s.pasteboard, *keyboard, *s.appContext,
                                             std::chrono::milliseconds(250)),
        std::make_shared<SyntheticKeysInjector>(*keyboard, 2000),
        std::make_shared<AccessibilityInjector>(),
    });

    s.shapeStore = std::make_shared<ShapeStore>(*s.settings);
    s.resolver = std::make_shared<ShapeResolver>(*s.settings);
    // Opened with the clock and logger made above, so this must follow them.
    s.personalization = PersonalizationStore::openForStartup(
        PersonalizationStore::databaseFile(paths), *s.clock, *s.logger);
    s.history = std::make_shared<HistoryStoreOpener>(*secrets, HistoryStore::databaseFile(paths));
    s.usage = std::make_shared<UsageStatsStore>(*s.settings);
    return s;
}

}  // namespace parlo
