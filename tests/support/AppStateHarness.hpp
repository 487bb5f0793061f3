/*
 * Assembles an AppState for tests from an AppServices whose doubles are the harness's public
 * members and whose stores are real ones rooted in a temporary folder. A test changes those
 * members first, then calls make() or makeReady(), drives the state, for example with dictate(),
 * and checks the spies, statuses() and whisperModelsMade(). The lambdas handed to the state
 * capture this harness, so the harness must outlive every state it makes. The status list and the
 * list of whisper models are touched only under mutex_, because the observer and the engine
 * factory write to them from inside the state.
 */
#ifndef PARLO_TESTS_SUPPORT_APPSTATEHARNESS_HPP
#define PARLO_TESTS_SUPPORT_APPSTATEHARNESS_HPP

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/activation/FakeHotkeyMonitor.hpp"
#include "core/app/AppState.hpp"
#include "core/app/FakeSleeper.hpp"
#include "core/editor/DeterministicFallbackEditor.hpp"
#include "core/inject/SpyTextInjector.hpp"
#include "core/util/CapturingLogger.hpp"
#include "core/util/ManualMainQueue.hpp"
#include "tests/support/ApplicationControlSpy.hpp"
#include "tests/support/EditWindowSpy.hpp"
#include "tests/support/FixedAppContext.hpp"
#include "tests/support/InMemorySecretStore.hpp"
#include "tests/support/PasteboardSpy.hpp"
#include "tests/support/RecordingIndicatorSpy.hpp"
#include "tests/support/RewritePanelSpy.hpp"
#include "tests/support/ScriptedAIEditor.hpp"
#include "tests/support/ScriptedCapture.hpp"
#include "tests/support/ScriptedSTTEngine.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo::test {

// An AppState over scripted services: the activation events, the microphone, the engines, the
// language model and the desktop are the test's; the settings, shapes, glossary, history (SQLite
// with a key in a memory keyring) and usage counts are the real stores in a temporary folder.
// Change the members before make(); the state keeps them.
class AppStateHarness {
  public:
    // Members are initialised in declaration order, not in the order written here. dir and logger
    // are declared before settings, so both already exist when settings uses them; moving those
    // fields below settings would hand it an unbuilt folder or logger.
    AppStateHarness()
        : clock(std::make_shared<FakeClock>(std::chrono::system_clock::time_point(
              std::chrono::seconds(1'780'000'000)))),  // a weekday in 2026
          settings(std::make_shared<UserDefaults>(dir / "defaults.json", *logger)),
          mainQueue(std::make_shared<ManualMainQueue>(*clock)),
          sleeper(std::make_shared<FakeSleeper>(*clock)) {
        // The default edit turns "hello" into "Polished: hello", so a test can tell edited output
        // from raw output; a test may assign onEdit again before make().
        editor->onEdit = [](const Transcript& transcript, const OutputShape&,
                            const Personalization&) { return "Polished: " + transcript.text; };
    }

    // Each call builds a new AppServices. The doubles are shared pointers to the harness's own
    // members, so the state and the test see the same objects. The shortcut registry, fallback
    // editor, stores and history opener are created anew on every call, all over the same settings
    // and folder.
    AppServices services() {
        AppServices s;
        s.foundations.push_back(secrets);
        s.logger = logger;
        s.clock = clock;
        s.settings = settings;
        s.mainQueue = mainQueue;
        s.sleeper = sleeper;
        // Each permission is read at the moment of the check, so a test can revoke or grant it
        // after make().
        s.permissions.accessibilityTrusted = [this] { return accessibility.load(); };
        s.permissions.inputMonitoringGranted = [this] { return inputMonitoring.load(); };
        s.permissions.microphoneAuthorized = [this] { return microphone.load(); };
        // Ignores the path and the stop token; it only counts the call in probes and returns
        // whatever the test has set.
        s.permissions.freshProcessTrusted = [this](const std::filesystem::path&, std::stop_token) {
            ++probes;
            return freshProcessTrusted.load();
        };
        // Read on every call, so a change takes effect at the next check.
        s.aiAvailable = [this] { return aiAvailable; };
        s.indicator = indicator;
        s.rewritePanel = rewritePanel;
        s.editWindow = editWindow;
        s.pasteboard = pasteboard;
        s.application = application;
        s.shortcuts = std::make_shared<ShortcutRegistry>(*settings);
        s.monitor = monitor;
        s.capture = capture;
        s.appContext = appContext;
        // Always returns the one shared systemEngine and counts how many times it was asked for.
        s.engines.system = [this] {
            ++systemEnginesMade;
            return systemEngine;
        };
        // Builds a new engine for every call and records the model it was asked for; model "base"
        // gives an engine named "whisper base".
        s.engines.whisper = [this](const std::string& model) {
            const std::lock_guard lock(mutex_);
            whisperModelsMade_.push_back(model);
            return std::make_shared<ScriptedSTTEngine>("whisper " + model, model);
        };
        s.editor = editor;
        s.fallbackEditor = std::make_shared<DeterministicFallbackEditor>();
        s.injector = injector;
        s.shapeStore = std::make_shared<ShapeStore>(*settings);
        s.resolver = std::make_shared<ShapeResolver>(*settings);
        s.personalization = PersonalizationStore::inMemory(*clock);
        // The history database lives in the temporary folder and is opened with the secret store
        // that is also listed in foundations.
        s.history = std::make_shared<HistoryStoreOpener>(*secrets, dir / "history.sqlite3");
        s.usage = std::make_shared<UsageStatsStore>(*settings);
        return s;
    }

    // The state, observed: every status it passes through is noted in statuses().
    std::unique_ptr<AppState> make() {
        auto state = std::make_unique<AppState>(services());
        AppState* const observed = state.get();
        // The raw pointer stays valid while the state lives, and the state owns the observer. Only
        // changes to status are kept.
        state->properties().setObserver([this, observed](AppProperty property) {
            if (property == AppProperty::status) {
                const std::lock_guard lock(mutex_);
                statuses_.push_back(observed->properties().status());
            }
        });
        return state;
    }

    // A state whose speech model is ready, as after a launch.
    std::unique_ptr<AppState> makeReady() {
        auto state = make();
        // Waiting first lets the model finish loading, so the clear below also drops the statuses
        // of that load and a test sees only the ones it causes.
        state->prepareModel();
        state->waitForBackgroundWork();
        clearStatuses();
        return state;
    }

    // One recording from press to Esc, and the background work it started.
    void dictate(AppState& state, std::vector<float> samples) {
        // The samples are scripted before the press so that the capture already has them when
        // recording starts.
        capture->script(std::move(samples));
        state.handle(HotkeyEvent::pressed);
        state.handle(HotkeyEvent::released);
        state.waitForBackgroundWork();
    }

    // Half a second of speech-loud audio (well above the silence threshold).
    static std::vector<float> speech(std::size_t count = 8'000) {
        std::vector<float> samples(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Alternating +0.1 and -0.1 keeps every sample at the same magnitude.
            samples[i] = (i % 2 == 0) ? 0.1F : -0.1F;
        }
        return samples;
    }

    // Returns a copy, so the caller can iterate while the state keeps appending.
    std::vector<std::string> statuses() const {
        const std::lock_guard lock(mutex_);
        return statuses_;
    }
    void clearStatuses() {
        const std::lock_guard lock(mutex_);
        statuses_.clear();
    }
    std::vector<std::string> whisperModelsMade() const {
        const std::lock_guard lock(mutex_);
        return whisperModelsMade_;
    }

    // Declared first so that it exists before settings needs it, and destroyed after every member
    // that uses its files.
    TempDir dir;
    std::shared_ptr<CapturingLogger> logger = std::make_shared<CapturingLogger>();
    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<UserDefaults> settings;
    std::shared_ptr<ManualMainQueue> mainQueue;
    std::shared_ptr<FakeSleeper> sleeper;
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();

    std::atomic<bool> accessibility{true};
    std::atomic<bool> inputMonitoring{true};
    std::atomic<bool> microphone{true};
    std::atomic<bool> freshProcessTrusted{false};
    // Counts the calls to freshProcessTrusted.
    std::atomic<int> probes{0};
    bool aiAvailable = true;

    std::shared_ptr<RecordingIndicatorSpy> indicator = std::make_shared<RecordingIndicatorSpy>();
    std::shared_ptr<RewritePanelSpy> rewritePanel = std::make_shared<RewritePanelSpy>();
    std::shared_ptr<EditWindowSpy> editWindow = std::make_shared<EditWindowSpy>();
    std::shared_ptr<PasteboardSpy> pasteboard = std::make_shared<PasteboardSpy>("before");
    std::shared_ptr<ApplicationControlSpy> application = std::make_shared<ApplicationControlSpy>();
    std::shared_ptr<FakeHotkeyMonitor> monitor = std::make_shared<FakeHotkeyMonitor>();
    std::shared_ptr<ScriptedCapture> capture = std::make_shared<ScriptedCapture>();
    std::shared_ptr<FixedAppContext> appContext = std::make_shared<FixedAppContext>();
    std::shared_ptr<ScriptedSTTEngine> systemEngine = std::make_shared<ScriptedSTTEngine>();
    std::atomic<int> systemEnginesMade{0};
    std::shared_ptr<ScriptedAIEditor> editor = std::make_shared<ScriptedAIEditor>();
    std::shared_ptr<SpyTextInjector> spyInjector = std::make_shared<SpyTextInjector>();
    // Points at the spy unless a test replaces it; spyInjector keeps the spy reachable either way.
    std::shared_ptr<TextInjector> injector = spyInjector;

  private:
    // mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> statuses_;
    std::vector<std::string> whisperModelsMade_;
};

}  // namespace parlo::test

#endif
