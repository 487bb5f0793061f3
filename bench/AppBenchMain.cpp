// The entry point of parlo_app_bench: one QApplication for the benchmarks that measure widgets,
// made only where there is a display, then the benchmarks.

#include <QApplication>
#include <cstdlib>
#include <optional>

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    int qtArgc = 1;
    char name[] = "parlo_app_bench";
    char* qtArgv[] = {name, nullptr};
    std::optional<QApplication> application;
    if (std::getenv("DISPLAY") != nullptr) {
        application.emplace(qtArgc, qtArgv);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
