// Decoding speed of file transcription's decoder, in seconds of audio per second, next to the
// ffmpeg command doing the same job (first audio stream to 16 kHz mono float, one thread).
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/RunCommand.hpp"
#include "core/transcribe/FileTranscriber.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using namespace parlo;

// Sixty seconds of audio, the length of each generated file, so every decode counts as a minute of
// audio. For example, 3 decodes in 0.5 s of real time give 360 seconds of audio per second.
constexpr double audioSeconds = 60;

// One minute of a stereo tone with noise, made once per run by ffmpeg.
const std::filesystem::path& media(const std::string& extension) {
    // The folder and the map are statics, so each format's file is generated once per process and
    // reused by both benchmarks. `try_emplace` inserts only an extension not yet seen, so ffmpeg
    // runs only when `added` is true.
    static const test::TempDir dir;
    static std::map<std::string, std::filesystem::path> made;
    auto [entry, added] = made.try_emplace(extension, dir / ("minute." + extension));
    if (added) {
        bench::runCommand({"ffmpeg", "-y", "-f", "lavfi", "-i",
                           "aevalsrc=exprs=0.3*sin(2*PI*440*t)+0.05*random(0)|0.3*sin(2*PI*660*t)"
                           ":channel_layout=stereo:sample_rate=44100:duration=60",
                           entry->second.string()});
    }
    return entry->second;
}

// The index order matches `DenseRange(0, 4)`: argument 0 is wav and 4 is m4a.
const std::vector<std::string> formats = {"wav", "flac", "mp3", "ogg", "m4a"};

void decodeToSamples(benchmark::State& state) {
    const auto& file = media(formats[static_cast<std::size_t>(state.range(0))]);
    state.SetLabel(file.extension().string());
    for (auto _ : state) {
        benchmark::DoNotOptimize(FileTranscriber::decodeToSamples(file, 16'000));
    }
    // `kIsRate` divides the audio total by the measured time, giving seconds of audio per second.
    state.counters["audio_s_per_s"] = benchmark::Counter(
        audioSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(decodeToSamples)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

void referenceFfmpegDecode(benchmark::State& state) {
    const auto& file = media(formats[static_cast<std::size_t>(state.range(0))]);
    state.SetLabel(file.extension().string());
    double childSeconds = 0;
    for (auto _ : state) {
        const auto used =
            bench::runCommand({"ffmpeg", "-nostdin", "-threads", "1", "-i", file.string(), "-vn",
                               "-ac", "1", "-ar", "16000", "-f", "f32le", "-y", "/dev/null"});
        // `runCommand` gives no value when ffmpeg cannot be started or exits with a nonzero
        // status, and the whole figure is then skipped.
        if (!used) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        childSeconds += *used;
    }
    // `childSeconds` is the child's CPU time, which the benchmark's own CPU column does not
    // include. For example, 3 runs using 0.9 s give 300 ms per run and 200 seconds of audio per
    // CPU second.
    state.counters["tool_cpu_ms"] = 1000 * childSeconds / static_cast<double>(state.iterations());
    state.counters["audio_s_per_tool_cpu_s"] =
        audioSeconds * static_cast<double>(state.iterations()) / childSeconds;
    state.counters["audio_s_per_s"] = benchmark::Counter(
        audioSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(referenceFfmpegDecode)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
