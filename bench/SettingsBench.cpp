// Settings are read at the moment of use, never cached by callers, so a read must stay cheap even
// though each one checks whether another process changed the file.
#include <filesystem>

#include <benchmark/benchmark.h>

#include "core/settings/UserDefaults.hpp"
#include "core/util/CapturingLogger.hpp"

namespace {

std::filesystem::path benchFile() {
    return std::filesystem::temp_directory_path() / "parlo-bench-defaults.json";
}

void settingsRead(benchmark::State& state) {
    parlo::CapturingLogger logger;
    std::filesystem::remove(benchFile());
    parlo::UserDefaults defaults(benchFile(), logger);
    for (int i = 0; i < 40; ++i) {
        defaults.set("key" + std::to_string(i), i);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(defaults.integer("key20", 6));
    }
    std::filesystem::remove(benchFile());
}
BENCHMARK(settingsRead);

void settingsWrite(benchmark::State& state) {
    parlo::CapturingLogger logger;
    std::filesystem::remove(benchFile());
    parlo::UserDefaults defaults(benchFile(), logger);
    std::int64_t value = 0;
    for (auto _ : state) {
        defaults.set("counter", ++value);
    }
    std::filesystem::remove(benchFile());
}
BENCHMARK(settingsWrite);

}  // namespace
