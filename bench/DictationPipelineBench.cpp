// The dictation pipeline's own cost: from the `released` event to the text reaching the injector,
// with instant scripted services (recognition, polish and insertion take no time), so what is
// measured is the state's work: the recording checks over the samples, the shape and glossary
// reads, the status changes and the recent list. Target: under 5 ms.
//
// The history row and usage counts are written by a recorder thread after the text was handed
// on; the "UntilRecorded" figures add the wait for those disk writes (settings file and SQLite,
// both flushed to disk), for comparison.

#include <benchmark/benchmark.h>

#include "tests/support/AppStateHarness.hpp"

namespace parlo {
namespace {

void released(benchmark::State& state, bool history, std::size_t seconds, bool untilRecorded) {
    test::AppStateHarness h;
    h.settings->set("historyEnabled", history);
    h.appContext->set("org.gnome.TextEditor");
    auto app = h.makeReady();
    app->properties().setObserver(nullptr);
    const auto samples = test::AppStateHarness::speech(seconds * 16'000);
    for (auto _ : state) {
        state.PauseTiming();
        app->waitForBackgroundWork();  // the previous dictation's records are not counted
        h.capture->script(samples);
        app->handle(HotkeyEvent::pressed);
        state.ResumeTiming();
        app->handle(HotkeyEvent::released);
        if (untilRecorded) {
            app->waitForBackgroundWork();
        }
    }
    state.counters["inserted"] = static_cast<double>(h.spyInjector->calls().size());
}

BENCHMARK_CAPTURE(released, fiveSeconds, false, 5, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(released, sixtySeconds, false, 60, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(released, fiveSecondsWithHistory, true, 5, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(released, fiveSecondsUntilRecorded, false, 5, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(released, fiveSecondsWithHistoryUntilRecorded, true, 5, true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace parlo
