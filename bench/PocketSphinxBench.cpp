// The default speech engine on the five spoken fixture sentences (about 17 s of speech): loading
// the model, decoding with a loaded model (real-time factor = decode time / audio time), and
// pocketsphinx_continuous doing both on the same audio with the same model.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/RunCommand.hpp"
#include "core/stt/PocketSphinxDecoder.hpp"
#include "core/stt/SystemSTTEngine.hpp"
#include "core/transcribe/FileTranscriber.hpp"
#include "tests/support/Fixtures.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using namespace parlo;

// The same folder serves the decoder and the reference tool, which reads `en-us`, `en-us.lm.bin`
// and `cmudict-en-us.dict` inside it.
const std::filesystem::path modelFolder(SystemSTTEngine::defaultModelPath);

const std::vector<float>& speech() {
    // A function-local static: the five fixtures are decoded to 16 kHz on the first call and
    // joined in order 1 to 5. Every later call returns the same vector without decoding again.
    static const std::vector<float> samples = [] {
        std::vector<float> all;
        for (int i = 1; i <= 5; ++i) {
            const auto file = test::fixture("stt", "sentence-" + std::to_string(i) + ".flac");
            const std::vector<float> one = FileTranscriber::decodeToSamples(file, 16'000);
            all.insert(all.end(), one.begin(), one.end());
        }
        return all;
    }();
    return samples;
}

// The samples are at 16,000 per second, so 272,000 samples give 17 s.
double speechSeconds() {
    return static_cast<double>(speech().size()) / 16'000.0;
}

// The same speech as a 16-bit WAV file for the reference tool.
const std::filesystem::path& speechWav() {
    // The file is written once per process into a temporary folder that lives as long as the
    // program.
    static const test::TempDir dir;
    static const std::filesystem::path file = [] {
        const std::filesystem::path path = dir / "speech.wav";
        std::ofstream out(path, std::ios::binary);
        const auto put = [&out](auto value) {
            // Writes each value's raw bytes in the host's byte order.
            out.write(reinterpret_cast<const char*>(&value), sizeof(value));
        };
        // Each 16-bit sample takes two bytes. For example, 272,000 samples give 544,000 data
        // bytes.
        const auto bytes = static_cast<std::uint32_t>(speech().size() * 2);
        out.write("RIFF", 4);
        // The RIFF size counts everything after its own 8 bytes: the 36 header bytes that follow
        // plus the data. With 544,000 data bytes this is 544,036.
        put(std::uint32_t{36 + bytes});
        out.write("WAVEfmt ", 8);
        // The format chunk is 16 bytes, PCM (1), one channel, 16,000 Hz, 32,000 bytes per second
        // (16,000 × 2), 2-byte frames and 16 bits per sample.
        put(std::uint32_t{16});
        put(std::uint16_t{1});
        put(std::uint16_t{1});
        put(std::uint32_t{16'000});
        put(std::uint32_t{32'000});
        put(std::uint16_t{2});
        put(std::uint16_t{16});
        out.write("data", 4);
        put(bytes);
        for (const float sample : speech()) {
            // Scales samples in [-1, 1] to the 16-bit range, so 1.0 becomes 32767.
            put(static_cast<std::int16_t>(sample * 32767.0F));
        }
        return path;
    }();
    return file;
}

// Each iteration builds and destroys a decoder, so the figure covers loading and teardown only.
void pocketSphinxLoad(benchmark::State& state) {
    for (auto _ : state) {
        PocketSphinxDecoder decoder(modelFolder);
        benchmark::DoNotOptimize(&decoder);
    }
}
BENCHMARK(pocketSphinxLoad)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void pocketSphinxDecode(benchmark::State& state) {
    PocketSphinxDecoder decoder(modelFolder);
    for (auto _ : state) {
        benchmark::DoNotOptimize(decoder.decode(speech()));
    }
    // `kIsRate` with `kInvert` turns the audio total into measured time per second of speech. For
    // example, 3 decodes of 17 s taking 1.7 s give 1.7 / 51 ≈ 0.033.
    state.counters["real_time_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * speechSeconds(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(pocketSphinxDecode)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// What a dictation costs when nothing is kept between calls: load, then decode.
void pocketSphinxLoadAndDecode(benchmark::State& state) {
    for (auto _ : state) {
        PocketSphinxDecoder decoder(modelFolder);
        benchmark::DoNotOptimize(decoder.decode(speech()));
    }
    // Same factor as above, but the time now includes loading the model on every iteration.
    state.counters["real_time_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * speechSeconds(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(pocketSphinxLoadAndDecode)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void referencePocketSphinxContinuous(benchmark::State& state) {
    const std::string folder = modelFolder.string();
    double childSeconds = 0;
    for (auto _ : state) {
        const auto used =
            bench::runCommand({"pocketsphinx_continuous", "-infile", speechWav().string(), "-hmm",
                               folder + "/en-us", "-lm", folder + "/en-us.lm.bin", "-dict",
                               folder + "/cmudict-en-us.dict", "-logfn", "/dev/null"});
        if (!used) {
            // `runCommand` gives no value when the tool is not on PATH or exits with a nonzero
            // status.
            state.SkipWithError("pocketsphinx_continuous failed (package pocketsphinx)");
            return;
        }
        childSeconds += *used;
    }
    // `tool_cpu_ms` is the child's CPU time. The real-time factor below uses the benchmark's wall
    // time, which also includes process start-up.
    state.counters["tool_cpu_ms"] = 1000 * childSeconds / static_cast<double>(state.iterations());
    state.counters["real_time_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * speechSeconds(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(referencePocketSphinxContinuous)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
