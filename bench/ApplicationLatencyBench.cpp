// The tray application as its user meets it, measured on the real `parlo` executable: from
// starting it until its icon is in the panel (goal: under a second), and from pressing the
// shortcut until the recording indicator is on screen (goal: within 150 ms). Both need the
// display, session bus and microphone of scripts/test-session, which `make bench` starts for this
// program; elsewhere they skip.

#include <chrono>
#include <csignal>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/wait.h>

#include "core/settings/UserDefaults.hpp"
#include "core/util/CapturingLogger.hpp"
#include "core/util/XdgPaths.hpp"
#include "tests/support/FakeSystemTray.hpp"
#include "tests/support/MicFeeder.hpp"
#include "tests/support/ParloProcess.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/XTestKeys.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool inTestSession() {
    return std::getenv("DISPLAY") != nullptr && std::getenv("PARLO_TEST_MIC_FIFO") != nullptr;
}

constexpr const char* kNoSession =
    "needs the display, bus and microphone of scripts/test-session (make bench runs it there)";

// Settings and data of one benchmark, in a folder of its own: the PocketSphinx engine (its
// model ships with the system, so nothing is downloaded) and no polish server to look for.
class ParloHome {
  public:
    ParloHome() : paths_(folder_ / "config", folder_ / "data") {
        parlo::CapturingLogger logger;
        parlo::UserDefaults defaults(paths_.settingsFile(), logger);
        defaults.set("sttEngine", std::string("system"));
        defaults.set("aiPolishEnabled", false);
    }
    const parlo::XdgPaths& paths() const { return paths_; }

  private:
    parlo::test::TempDir folder_;
    parlo::XdgPaths paths_;
};

// Polls `condition` every few milliseconds until it holds or `timeout` passes.
template <typename Condition>
bool pollUntil(Condition condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds every = 5ms) {
    const auto deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(every);
    }
    return true;
}

double seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// ---------------------------------------------------------------------------------------------
// Start-up to tray icon

// One start of `parlo` with its output kept, stopped with SIGTERM.
class StartedParlo {
  public:
    explicit StartedParlo(const parlo::XdgPaths& paths)
        : output_(parlo::test::memoryFile("parlo-output")),
          pid_(parlo::test::spawnProgram({parlo::test::kParloPath},
                                         parlo::test::parloEnvironment(paths), output_, output_)) {}
    ~StartedParlo() {
        if (!status_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    StartedParlo(const StartedParlo&) = delete;
    StartedParlo& operator=(const StartedParlo&) = delete;

    bool running() {
        int status = 0;
        if (!status_ && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = parlo::test::exitStatusOf(status);
        }
        return !status_;
    }
    // The exit status after SIGTERM; nullopt when it did not end within 10 s.
    std::optional<int> terminate() {
        ::kill(pid_, SIGTERM);
        pollUntil([this] { return !running(); }, 10s);
        return status_;
    }
    std::string output() const { return parlo::test::contentsOf(output_); }

  private:
    parlo::UniqueFd output_;
    pid_t pid_;
    std::optional<int> status_;
};

// Qt may dock a first icon window and replace it with its final one a moment later (a bare
// QSystemTrayIcon does); the icon the user sees is the one still docked once the tray has been
// quiet for a while. Returns the
// docking of that icon, or nullopt when none came.
std::optional<parlo::test::FakeSystemTray::Docking> settledIcon(
    const parlo::test::FakeSystemTray& tray, std::size_t docksBefore, StartedParlo& parlo) {
    if (!pollUntil([&] { return tray.dockings().size() > docksBefore || !parlo.running(); }, 30s)) {
        return std::nullopt;
    }
    constexpr auto quiet = 300ms;
    pollUntil(
        [&] {
            const auto dockings = tray.dockings();
            return !tray.icons().empty() && Clock::now() - dockings.back().requested > quiet;
        },
        5s, 20ms);
    const auto icons = tray.icons();
    const auto dockings = tray.dockings();
    for (auto it = dockings.rbegin(); it != dockings.rend() && !icons.empty(); ++it) {
        if (it->window == icons.back()) {
            return *it;
        }
    }
    return std::nullopt;
}

// How one start went: when the icon that stayed docked, and when the first dock request came.
struct StartTimes {
    Clock::duration settled{};
    Clock::duration firstDock{};
    std::size_t dockRequests = 0;
};

// Starts parlo, waits for its icon, stops it with SIGTERM and waits until it is gone; throws,
// with what parlo said, when any of that fails.
StartTimes startAndStop(const parlo::test::FakeSystemTray& tray, const ParloHome& home) {
    // One instance per session bus: the previous one must have let go of the name.
    if (!pollUntil([] { return !parlo::test::parloNameOwned(); }, 10s, 20ms)) {
        throw std::runtime_error("a previous parlo still owns its bus name");
    }
    const std::size_t docksBefore = tray.dockings().size();
    const auto start = Clock::now();
    StartedParlo parlo(home.paths());
    const auto icon = settledIcon(tray, docksBefore, parlo);
    if (!icon) {
        throw std::runtime_error("parlo docked no tray icon; it said:\n" + parlo.output());
    }
    const auto dockings = tray.dockings();
    if (const std::optional<int> status = parlo.terminate(); status != 0) {
        throw std::runtime_error("parlo did not exit with 0 after SIGTERM (" +
                                 (status ? std::to_string(*status) : "still running") +
                                 "); it said:\n" + parlo.output());
    }
    // Its icon leaves the tray with the process.
    pollUntil([&] { return tray.icons().empty(); }, 5s);
    return {icon->requested - start, dockings[docksBefore].requested - start,
            dockings.size() - docksBefore};
}

void trayIconAfterStart(benchmark::State& state) {
    if (!inTestSession()) {
        state.SkipWithError(kNoSession);
        return;
    }
    try {
        parlo::test::FakeSystemTray tray;
        const ParloHome home;
        // The first start creates the settings, databases and keyring entries; the later ones
        // are those a user waits for every day.
        startAndStop(tray, home);
        double firstDock = 0;
        double dockRequests = 0;
        for (auto _ : state) {
            const StartTimes times = startAndStop(tray, home);
            state.SetIterationTime(seconds(times.settled));
            firstDock += seconds(times.firstDock);
            dockRequests += static_cast<double>(times.dockRequests);
        }
        const auto runs = static_cast<double>(state.iterations());
        state.counters["first_dock_ms"] = 1000 * firstDock / runs;
        state.counters["dock_requests"] = dockRequests / runs;
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
BENCHMARK(trayIconAfterStart)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// Shortcut to recording indicator

// Watches the top-level windows of the display being mapped and unmapped, on a connection of
// its own, to see the recording indicator (an override-redirect window) come and go.
class TopLevelWatch {
  public:
    TopLevelWatch() : display_(parlo::X11Display::open()) {
        if (!display_) {
            throw std::runtime_error("no X display");
        }
        XSelectInput(display_.get(), DefaultRootWindow(display_.get()), SubstructureNotifyMask);
        XSync(display_.get(), 0);
    }

    // Forgets what happened so far.
    void drain() {
        XSync(display_.get(), 0);
        while (XPending(display_.get()) > 0) {
            XEvent event;
            XNextEvent(display_.get(), &event);
        }
    }

    // When a top-level window titled `title` was mapped (`mapped`) or unmapped, if it was
    // before `timeout`; the time is taken as the event arrives.
    std::optional<Clock::time_point> waitFor(bool mapped, std::string_view title,
                                             std::chrono::milliseconds timeout) {
        Display* display = display_.get();
        const auto deadline = Clock::now() + timeout;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        while (true) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                const auto now = Clock::now();
                const int wanted = mapped ? MapNotify : UnmapNotify;
                const Window window =
                    mapped ? event.xmap.window : event.xunmap.window;  // same layout
                if (event.type == wanted && titleOf(window) == title) {
                    return now;
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                return std::nullopt;
            }
            ::poll(&connection, 1, static_cast<int>(left.count()));
        }
    }

  private:
    // The window's WM_NAME as stored, whatever its encoding: Qt stores UTF-8, which XFetchName
    // does not read.
    std::string titleOf(Window window) {
        if (const auto known = titles_.find(window); known != titles_.end()) {
            return known->second;
        }
        parlo::X11ErrorTrap trap(display_.get());  // the window may be gone already
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(display_.get(), window, XA_WM_NAME, 0, 256, 0, AnyPropertyType,
                               &type, &format, &count, &after, &data) == Success &&
            data != nullptr) {
            title.assign(reinterpret_cast<const char*>(data), count);
        }
        if (data != nullptr) {
            XFree(data);
        }
        if (trap.sync() == 0 && !title.empty()) {
            titles_[window] = title;  // Qt names a window once, when it creates it
        }
        return title;
    }

    parlo::X11Display display_;
    std::map<Window, std::string> titles_;
};

constexpr std::string_view kIndicatorTitle = "Parlo recording indicator";

void recordingShownAfterShortcut(benchmark::State& state) {
    if (!inTestSession()) {
        state.SkipWithError(kNoSession);
        return;
    }
    parlo::test::FakeSystemTray tray;
    const parlo::test::MicFeeder silence({}, parlo::test::MicFeeder::Pace::realTime);
    const ParloHome home;
    TopLevelWatch windows;
    parlo::test::XTestKeys keys;
    const auto pressShortcut = [&] { keys.chord({XK_Control_L, XK_Super_L, XK_r}); };
    try {
        parlo::test::ParloProcess parlo(home.paths());
        parlo.waitUntilReady();
        for (auto _ : state) {
            windows.drain();
            const auto pressed = Clock::now();
            pressShortcut();
            const auto shown = windows.waitFor(true, kIndicatorTitle, 10s);
            if (!shown) {
                state.SkipWithError(
                    ("no recording indicator after the shortcut; parlo said:\n" + parlo.output())
                        .c_str());
                break;
            }
            state.SetIterationTime(seconds(*shown - pressed));

            pressShortcut();  // cancels the dictation
            parlo.waitForStatus("Idle");
            if (!windows.waitFor(false, kIndicatorTitle, 10s)) {
                state.SkipWithError("the recording indicator stayed on screen after cancelling");
                break;
            }
        }
        if (const int status = parlo.terminate(); status != 0) {
            state.SkipWithError(("parlo ended with status " + std::to_string(status) +
                                 " after SIGTERM; it said:\n" + parlo.output())
                                    .c_str());
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
BENCHMARK(recordingShownAfterShortcut)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
