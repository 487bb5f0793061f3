/*
 * Builds the flows of the application state from one set of services and drives their lifecycle.
 * The constructor seeds values from the settings and subscribes to their changes; start() launches
 * four loop threads once, and stop() ends the lifetime, stops the loops and the hotkey event
 * stream, joins, then stops the workers and the recorder. The remaining operations forward to one
 * flow each.
 */
#include "core/app/AppState.hpp"

#include <utility>

#include "core/activation/DictationShortcut.hpp"
#include "core/app/StartupSettings.hpp"
#include "core/history/HistoryRetention.hpp"

namespace parlo {

// Initializers run in the header's declaration order, not the order written here; each flow
// receives references to members declared before it, such as rewrites_ for delivery_ and delivery_
// for run_, so reordering the members in the header would hand out unbuilt objects.
AppState::AppState(AppServices services)
    : services_(std::move(services)),
      indicator_(*services_.indicator),
      engines_(services_.engines, *services_.settings),
      preparation_(properties_, engines_, indicator_, *services_.logger, workers_),
      rewrites_(properties_, services_, indicator_, workers_, lifetime_.handle()),
      delivery_(properties_, services_, indicator_, rewrites_, recorder_, lifetime_.handle()),
      run_(properties_, services_, indicator_, engines_, delivery_),
      loop_(properties_, services_, indicator_, preparation_, run_),
      relay_(properties_, indicator_, *services_.capture),
      monitors_(properties_, services_, indicator_),
      files_(properties_, services_, engines_, workers_) {
    initialiseSettings();
}

AppState::~AppState() {
    stop();
}

void AppState::initialiseSettings() {
    UserDefaults& settings = *services_.settings;
    StartupSettings::installDefaultShortcutOnce(settings, *services_.shortcuts);
    settings.remove(StartupSettings::legacyActivationKey);
    // Asked once: whether a language model answers decides the rewrite offers for this run.
    const bool aiAvailable = services_.aiAvailable && services_.aiAvailable();
    settings.remove(StartupSettings::legacyPromptsKey);

    const OutputShape generic = services_.shapeStore->shape("generic").value_or(OutputShape{});
    // Both values change in one modify, so the observer hears of them together after the lock is
    // released.
    properties_.modify([&](AppStateEdit& edit) {
        edit.setLastShape(generic);
        edit.setAiAvailable(aiAvailable);
    });
    // Runs synchronously before the settings observer exists, so the shortcut flag and shape list
    // are set when the constructor returns.
    refreshFromSettings();

    // Settings change from the settings window, the menu or another process; what depends on
    // them is refreshed on the GUI thread.
    settingsObserver_ =
        settings.addObserver([this, lifetime = lifetime_.handle()](std::string_view) {
            // A settings notification may arrive on any thread; the handle drops it once stop()
            // has ended the lifetime, and the posted refresh checks the handle again on the GUI
            // thread because stop() can run between the post and its execution.
            lifetime.run([&] {
                services_.mainQueue->post(
                    [this, lifetime] { lifetime.run([&] { refreshFromSettings(); }); });
            });
        });
}

void AppState::refreshFromSettings() {
    const bool shortcutSet = services_.shortcuts->isSet(DictationShortcut::name);
    auto shapes = services_.shapeStore->allShapes();
    properties_.modify([&](AppStateEdit& edit) {
        edit.setDictationShortcutSet(shortcutSet);
        edit.setAvailableShapes(std::move(shapes));
    });
}

void AppState::start() {
    // The accessibility flag is refreshed on every call; the lock then lets the rest run only on
    // the first call, and never after stop().
    const bool trusted = services_.permissions.accessibilityTrusted();
    properties_.modify([&](AppStateEdit& edit) { edit.setAccessibilityTrusted(trusted); });
    {
        const std::lock_guard lock(lifecycleMutex_);
        if (started_ || stopped_) {
            return;
        }
        started_ = true;
        loops_.emplace_back([this](std::stop_token stop) { loop_.run(stop); });
        loops_.emplace_back([this](std::stop_token stop) { relay_.run(stop); });
        loops_.emplace_back([this](std::stop_token stop) { monitors_.watchMicrophone(stop); });
        loops_.emplace_back(
            [this](std::stop_token stop) { monitors_.watchAccessibilityRegrant(stop); });
    }
    // The system engine's model loads ahead of the first press; a Whisper model is fetched when
    // the first press asks for it.
    if (!SpeechEngines::selectsWhisper(*services_.settings)) {
        prepareModel();
    }
    services_.capture->prewarm();
    warmUpLanguageModel();
    if (HistoryRetention::cutoff(*services_.settings, services_.clock->now())) {
        workers_.spawn([this](std::stop_token) {
            HistoryRetention::apply(*services_.history, *services_.settings,
                                    services_.clock->now());
        });
    }
}

void AppState::warmUpLanguageModel() {
    const bool aiAvailable =
        properties_.read([](const AppStateValues& v) { return v.aiAvailable; });
    // Polishing counts as on when the setting is absent; when it is off or no model answered at
    // launch, no warm-up runs and aiWarmedUp is left unchanged.
    if (!aiAvailable || !services_.settings->boolean(DictationRun::polishKey, true)) {
        return;
    }
    workers_.spawn([this](std::stop_token) {
        services_.editor->prewarm();
        properties_.modify([](AppStateEdit& edit) { edit.setAiWarmedUp(true); });
    });
}

void AppState::stop() {
    // The threads are moved out under the lock and joined outside it, so a concurrent start() sees
    // stopped_ and returns, and a second stop() returns at once.
    std::vector<std::jthread> loops;
    {
        const std::lock_guard lock(lifecycleMutex_);
        if (stopped_) {
            return;
        }
        stopped_ = true;
        loops.swap(loops_);
    }
    // Callbacks held by the application do nothing from now on.
    lifetime_.end();
    if (settingsObserver_) {
        services_.settings->removeObserver(*settingsObserver_);
    }
    for (std::jthread& loop : loops) {
        loop.request_stop();
    }
    // Ends the event stream the dictation loop waits on.
    services_.monitor->stop();
    // Destroying each jthread joins it; the joins can finish because every loop was asked to stop
    // and the monitor's event stream was ended above.
    loops.clear();  // joins
    workers_.stop();
    recorder_.stop();  // after the loop: every delivered dictation is recorded
}

void AppState::handle(HotkeyEvent event) {
    loop_.handle(event);
}

void AppState::perform(DictationGesture gesture) {
    services_.monitor->perform(gesture);
}

void AppState::prepareModel() {
    preparation_.prepare();
}

void AppState::forceNextShape(std::optional<OutputShape> shape) {
    properties_.modify([&](AppStateEdit& edit) { edit.setOneShotShape(std::move(shape)); });
}

void AppState::clearHistory() {
    properties_.modify([](AppStateEdit& edit) { edit.clearHistory(); });
}

void AppState::rewriteLast(RewriteAction action) {
    rewrites_.rewriteLast(action);
}

void AppState::reshapeLast(const OutputShape& shape) {
    rewrites_.reshapeLast(shape);
}

void AppState::rewrite(std::string text, RewriteAction action) {
    rewrites_.rewrite(std::move(text), action);
}

void AppState::reshape(std::string text, OutputShape shape) {
    rewrites_.reshape(std::move(text), std::move(shape));
}

void AppState::transcribeFile(const std::filesystem::path& file, bool polish) {
    files_.transcribe(file, polish);
}

std::shared_ptr<HistoryStore> AppState::historyStore() {
    return services_.history->store();
}

void AppState::waitForBackgroundWork() {
    workers_.waitUntilIdle();
    recorder_.waitUntilIdle();
}

}  // namespace parlo
