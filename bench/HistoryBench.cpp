// History search decrypts every record on each call (SQL never sees a text), so its cost grows
// with the history. Target: a search over 10,000 records well under 50 ms on one core.
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "core/db/DatabaseQueue.hpp"
#include "core/db/DatabaseTime.hpp"
#include "core/history/HistoryCipher.hpp"
#include "core/history/HistoryStore.hpp"

namespace {

constexpr int recordCount = 10'000;

std::filesystem::path benchFile() {
    return std::filesystem::temp_directory_path() / "parlo-bench-history.sqlite3";
}

std::string dictation(int i) {
    return "so the plan for sprint " + std::to_string(i) +
           " is to finish the onboarding flow review the pull requests from last week and then "
           "write up the notes for the design meeting on thursday with the whole team";
}

// A history of `recordCount` sealed records, written in one transaction: adding them one by
// one would spend minutes on disk flushes that the benchmark does not measure.
std::unique_ptr<parlo::HistoryStore> filledStore(const parlo::HistoryKey& key) {
    std::filesystem::remove(benchFile());
    auto store = std::make_unique<parlo::HistoryStore>(benchFile(), key);
    const parlo::HistoryCipher cipher(key);
    parlo::DatabaseQueue(benchFile()).write([&](parlo::Database& db) {
        for (int i = 0; i < recordCount; ++i) {
            const std::string raw = dictation(i);
            db.execute(
                "INSERT INTO history (id, createdAt, appBundleID, shapeID, shapeName, rawSealed, "
                "polishedSealed) VALUES (?, ?, ?, ?, ?, ?, ?);",
                {"id-" + std::to_string(i), 1'700'000'000 + i, "org.gnome.TextEditor", "generic",
                 "Generic", cipher.seal(raw), cipher.seal("So, the plan: " + raw + ".")});
        }
    });
    return store;
}

void historySearch10k(benchmark::State& state) {
    const auto key = parlo::HistoryKey::random();
    const auto store = filledStore(key);
    std::size_t found = 0;
    for (auto _ : state) {
        found = store->search("Sprint 9999 ").size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["records"] = recordCount;
    state.counters["matches"] = static_cast<double>(found);
    std::filesystem::remove(benchFile());
}
BENCHMARK(historySearch10k)->Unit(benchmark::kMillisecond);

// One add is one sealed write transaction, flushed to disk, into a table of 10,000 records.
void historyAddInto10k(benchmark::State& state) {
    const auto key = parlo::HistoryKey::random();
    const auto store = filledStore(key);
    int next = 0;
    for (auto _ : state) {
        store->add({"new-" + std::to_string(next++), std::chrono::system_clock::now(),
                    "org.gnome.TextEditor", "generic", "Generic", dictation(next),
                    "So, the plan: " + dictation(next) + "."});
    }
    std::filesystem::remove(benchFile());
}
BENCHMARK(historyAddInto10k)->Unit(benchmark::kMillisecond);

}  // namespace
