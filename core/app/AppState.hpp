#ifndef PARLO_CORE_APP_APPSTATE_HPP
#define PARLO_CORE_APP_APPSTATE_HPP

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/activation/HotkeyEvent.hpp"
#include "core/app/AppProperties.hpp"
#include "core/app/AppServices.hpp"
#include "core/app/BackgroundMonitors.hpp"
#include "core/app/DictationDelivery.hpp"
#include "core/app/DictationLoop.hpp"
#include "core/app/DictationRun.hpp"
#include "core/app/FileTranscriptionFlow.hpp"
#include "core/app/LevelRelay.hpp"
#include "core/app/ModelPreparation.hpp"
#include "core/app/RewriteFlows.hpp"
#include "core/app/SerialIndicator.hpp"
#include "core/app/SerialWorker.hpp"
#include "core/app/SpeechEngines.hpp"
#include "core/app/StateLifetime.hpp"
#include "core/app/WorkerThreads.hpp"
#include "core/history/HistoryStore.hpp"

namespace parlo {

// The one object that owns every long-lived service of the application and the values its menu,
// settings window and panels show. It knows nothing of the toolkit: the GUI reads the values
// (and is told of each change through the observer) and calls the operations below, from any
// thread.
//
// Threads: start() runs the dictation loop, the level relay and the two background monitors on
// threads of their own; rewrites, file transcriptions, the model preparation, the language-model
// warm-up and the history purge each run on a worker thread. stop() (also run by the destructor)
// ends them all; it waits for work in flight, since a recognizer, a download or a model call
// cannot be cut short. That work may be waiting for the GUI thread (the clipboard, a window), so
// the GUI must keep serving its events while stop() runs: call it from another thread, or end
// the process without it.
class AppState {
  public:
    explicit AppState(AppServices services);
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    AppProperties& properties() { return properties_; }
    const AppProperties& properties() const { return properties_; }
    AppStateValues snapshot() const { return properties_.snapshot(); }
    const AppServices& services() const { return services_; }

    // Refreshes the accessibility flag; the first call also starts the loops, prepares the system
    // engine's model, warms up the capture and the language model and purges expired history.
    void start();
    void stop();

    // One activation event, handled completely on the calling thread (what the loop does with
    // each event it takes).
    void handle(HotkeyEvent event);
    // A press of the dictation shortcut or of Esc that came from the remote control; returns at
    // once.
    void perform(DictationGesture gesture);
    // Prepares the current speech engine's model in the background unless it is ready or being
    // prepared.
    void prepareModel();

    // The menu.
    void forceNextShape(std::optional<OutputShape> shape);
    void clearHistory();
    void rewriteLast(RewriteAction action);
    void reshapeLast(const OutputShape& shape);
    // The rewrite popup, the History tab and the Transcribe tab; both return at once.
    void rewrite(std::string text, RewriteAction action);
    void reshape(std::string text, OutputShape shape);

    // The Transcribe tab; returns at once.
    void transcribeFile(const std::filesystem::path& file, bool polish);

    // The encrypted history, opened on first use; null while the keyring or the file cannot be
    // used (tried again at the next call).
    std::shared_ptr<HistoryStore> historyStore();

    // Blocks until no background work (rewrite, file, preparation, warm-up, purge, the records of
    // delivered dictations) is running.
    void waitForBackgroundWork();

  private:
    void initialiseSettings();
    void refreshFromSettings();
    void warmUpLanguageModel();

    AppServices services_;
    AppProperties properties_;
    StateLifetime lifetime_;
    SerialIndicator indicator_;
    SpeechEngines engines_;
    WorkerThreads workers_;
    SerialWorker recorder_;
    ModelPreparation preparation_;
    RewriteFlows rewrites_;
    DictationDelivery delivery_;
    DictationRun run_;
    DictationLoop loop_;
    LevelRelay relay_;
    BackgroundMonitors monitors_;
    FileTranscriptionFlow files_;

    std::mutex lifecycleMutex_;
    bool started_ = false;
    bool stopped_ = false;
    std::optional<UserDefaults::ObserverId> settingsObserver_;
    std::vector<std::jthread> loops_;
};

}  // namespace parlo

#endif
