// Speed and memory of Parlo's Whisper inference on generated models of the published tiny and
// base shapes, in f16 and q5_0 (random weights: the work per window and token is the same as
// with trained ones).
//   parlo_whisper_bench                      all figures
//   parlo_whisper_bench --benchmark_filter=… a subset (Google Benchmark flags)
// Each figure's label names the kernel set the processor chose (AMX BF16 + AVX-512 VNNI, AVX-512
// VNNI, AVX2 or plain C++).
// The figures:
//   WhisperEncoder30sWindow      one window through the encoder
//   WhisperDecoderToken/…/16|128 one token decoded after 16 or 128 tokens of context
//   WhisperEscToText/…/5s|15s    from the end of a dictation of 5 or 15 s of speech to its text,
//                                through WhisperEngine with its model loaded: the mel spectrogram,
//                                one window encoded, and greedy decoding of as many tokens as
//                                people speak in that time (20 and 60; random weights would
//                                otherwise stop anywhere)
//   WhisperTranscribe10s64Tokens 10 s transcribed, 64 tokens
//   WhisperPeakMemory            peak resident memory over the model file's size
// Peak memory is measured in a fresh process per model (--measure-memory MODEL) that loads the
// model and transcribes 10 s; it is reported against the model file's size.
//
// The application's default model has the large-v3-turbo shape (q5_0, about 570 MB), and it offers
// large-v3 (q5_0, about 1.08 GB). Their figures take minutes each and a generated file of that
// size in the temporary folder (written on first use, under a minute), so they are registered
// only on request, with one iteration of the encoder window and of the 10 s transcription:
//   PARLO_WHISPER_BENCH_LARGE=1 parlo_whisper_bench --benchmark_filter=large-v3-turbo
//   PARLO_WHISPER_BENCH_LARGE=1 parlo_whisper_bench --benchmark_filter=large-v3-q5_0
// With PARLO_WHISPER_BENCH_LARGE unset, CI and make bench run the tiny and base figures only.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/settings/UserDefaults.hpp"
#include "core/stt/WhisperEngine.hpp"
#include "core/util/CapturingLogger.hpp"
#include "core/whisper/DotKernels.hpp"
#include "core/whisper/LogMelFrontEnd.hpp"
#include "core/whisper/WhisperDecoder.hpp"
#include "core/whisper/WhisperEncoder.hpp"
#include "core/whisper/WhisperTranscriber.hpp"
#include "tests/tools/TestAudio.hpp"
#include "tests/tools/WhisperModelWriter.hpp"

extern char** environ;

namespace parlo {
namespace {

constexpr std::size_t kTokensPerWindow = 64;

struct BenchModel {
    std::string name;
    test::GeneratedModelSpec spec;
    bool large = false;  // minutes per figure: fewer iterations, registered on request only
};

std::vector<BenchModel> benchModels() {
    return {{"tiny-f16", test::GeneratedModelSpec::tiny(GgmlType::f16)},
            {"tiny-q5_0", test::GeneratedModelSpec::tiny(GgmlType::q5_0)},
            {"base-f16", test::GeneratedModelSpec::base(GgmlType::f16)},
            {"base-q5_0", test::GeneratedModelSpec::base(GgmlType::q5_0)},
            {"large-v3-turbo-q5_0", test::GeneratedModelSpec::largeV3Turbo(GgmlType::q5_0), true},
            {"large-v3-q5_0", test::GeneratedModelSpec::largeV3(GgmlType::q5_0), true}};
}

bool largeRequested() {
    const char* value = std::getenv("PARLO_WHISPER_BENCH_LARGE");
    return value != nullptr && std::string(value) == "1";
}

std::filesystem::path modelFolder() {
    return std::filesystem::temp_directory_path() / "parlo-whisper-bench";
}

std::filesystem::path modelPath(const BenchModel& m) {
    const auto path = modelFolder() / ("generated-" + m.name + ".bin");
    if (!std::filesystem::exists(path)) {
        std::filesystem::create_directories(modelFolder());
        test::WhisperModelWriter::write(path.string() + ".tmp", m.spec);
        std::filesystem::rename(path.string() + ".tmp", path);
    }
    return path;
}

// 10 s of speech: the espeak-ng fixture repeated.
std::vector<float> tenSeconds() {
    const auto speech = test::TestAudio::speech();
    std::vector<float> samples;
    while (samples.size() < 160000) {
        samples.insert(samples.end(), speech.begin(), speech.end());
    }
    samples.resize(160000);
    return samples;
}

std::shared_ptr<const WhisperModel> load(const BenchModel& m) {
    return std::make_shared<const WhisperModel>(WhisperModel::load(modelPath(m)));
}

void encoderWindow(benchmark::State& state, const BenchModel& m) {
    const auto model = load(m);
    ThreadPool pool;
    LinearAlgebra math(pool);
    WhisperEncoder encoder(*model, math);
    const LogMelFrontEnd frontEnd(model->melFilters(), model->hyperParameters().melBins);
    const auto mel = frontEnd.compute(tenSeconds(), encoder.windowFrames() * 160);
    for (auto _ : state) {
        benchmark::DoNotOptimize(encoder.encode(mel, 0));
    }
    state.counters["threads"] = static_cast<double>(pool.size());
    state.SetLabel(std::string(math.kernels().name));
}

// One token after `context` tokens: the start sequence and text tokens up to that length, then
// each iteration decodes one more and forgets it again.
void decoderToken(benchmark::State& state, const BenchModel& m, std::size_t context) {
    const auto model = load(m);
    ThreadPool pool;
    LinearAlgebra math(pool);
    WhisperEncoder encoder(*model, math);
    const DecoderWeights weights(*model, math);
    WhisperDecoder decoder(*model, math, weights);
    const LogMelFrontEnd frontEnd(model->melFilters(), model->hyperParameters().melBins);
    decoder.setAudio(
        encoder.encode(frontEnd.compute(tenSeconds(), encoder.windowFrames() * 160), 0));
    const auto& v = model->vocabulary();
    std::vector<WhisperToken> prompt = {v.startOfTranscript, *v.languageToken("en"), v.transcribe,
                                        v.noTimestamps};
    for (WhisperToken filler = 400; prompt.size() < context; ++filler) {
        prompt.push_back(filler);
    }
    const std::size_t last[] = {prompt.size() - 1};
    const std::size_t only[] = {0};
    decoder.decode(prompt, last);
    WhisperToken token = 400;
    for (auto _ : state) {
        const WhisperToken next[] = {token};
        const auto logits = decoder.decode(next, only);
        token = static_cast<WhisperToken>(
            std::max_element(logits[0].begin(), logits[0].begin() + v.endOfText) -
            logits[0].begin());
        decoder.rewind(context);
    }
    state.SetLabel(std::string(math.kernels().name));
}

// From the end of a dictation to its text, through the engine the application uses, its model
// loaded beforehand (as the application does when Whisper is chosen).
void escToText(benchmark::State& state, const BenchModel& m, int seconds) {
    const auto folder = modelFolder() / ("engine-" + m.name);
    std::filesystem::create_directories(folder);
    const auto file = folder / ("ggml-bench-" + m.name + ".bin");
    if (!std::filesystem::exists(file)) {
        std::filesystem::create_hard_link(modelPath(m), file);
    }
    CapturingLogger logger;
    UserDefaults settings(folder / "defaults.json", logger);
    WhisperEngine::Options options;
    options.modelFolder = folder;
    options.transcription.language = "en";
    options.transcription.temperatures = {0.0};
    options.transcription.maxTokensPerWindow = seconds <= 5 ? 20 : 60;
    std::size_t tokens = 0;
    options.transcription.onWindow = [&](const WindowDecoding& w, bool) {
        tokens += w.tokens.size();
    };
    WhisperEngine engine("ggml-bench-" + m.name + ".bin", settings, options);
    engine.prepare({});
    auto samples = tenSeconds();
    samples.resize(static_cast<std::size_t>(seconds) * 16000);
    for (std::size_t i = 160000; i < samples.size(); ++i) {
        samples[i] = samples[i - 160000];
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.transcribe(samples));
    }
    state.counters["tokens"] =
        benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kAvgIterations);
    state.SetLabel(std::string(DotKernels::best().name));
}

void transcribeTenSeconds(benchmark::State& state, const BenchModel& m) {
    WhisperTranscriber::Options options;
    options.language = "en";
    options.temperatures = {0.0};
    options.maxTokensPerWindow = kTokensPerWindow;
    std::size_t tokens = 0;
    options.onWindow = [&](const WindowDecoding& w, bool) { tokens += w.tokens.size(); };
    WhisperTranscriber transcriber(load(m), options);
    const auto samples = tenSeconds();
    for (auto _ : state) {
        benchmark::DoNotOptimize(transcriber.transcribe(samples));
    }
    state.counters["tokens"] =
        benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kAvgIterations);
}

long statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stol(line.substr(std::string(field).size()));
        }
    }
    return 0;
}

// In a fresh process: load the model and transcribe 10 s; print baseline and peak RSS in kB.
int measureMemory(const std::string& name) {
    for (const auto& m : benchModels()) {
        if (m.name != name) {
            continue;
        }
        const auto path = modelPath(m);
        const auto samples = tenSeconds();
        const long baseline = statusKilobytes("VmRSS:");
        WhisperTranscriber::Options options;
        options.language = "en";
        options.temperatures = {0.0};
        options.maxTokensPerWindow = kTokensPerWindow;
        WhisperTranscriber transcriber(
            std::make_shared<const WhisperModel>(WhisperModel::load(path)), options);
        transcriber.transcribe(samples);
        std::printf("%ld %ld %ju\n", baseline, statusKilobytes("VmHWM:"),
                    static_cast<std::uintmax_t>(std::filesystem::file_size(path)));
        return 0;
    }
    return 2;
}

void peakMemory(benchmark::State& state, const BenchModel& m) {
    modelPath(m);
    long baseline = 0, peak = 0;
    std::uintmax_t fileSize = 0;
    for (auto _ : state) {
        int pipe[2];
        if (::pipe(pipe) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipe[0]);
        std::string self = "/proc/self/exe", flag = "--measure-memory", name = m.name;
        char* argv[] = {self.data(), flag.data(), name.data(), nullptr};
        pid_t child = 0;
        posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        std::string output;
        char buffer[256];
        for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
            output.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(pipe[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        std::sscanf(output.c_str(), "%ld %ld %ju", &baseline, &peak, &fileSize);
    }
    const double file = static_cast<double>(fileSize) / 1048576.0;
    state.counters["file_MiB"] = file;
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
    state.counters["engine_MiB"] = static_cast<double>(peak - baseline) / 1024.0;
    state.counters["peak_over_file"] = static_cast<double>(peak) / 1024.0 / file;
    state.counters["engine_over_file"] = static_cast<double>(peak - baseline) / 1024.0 / file;
}

}  // namespace
}  // namespace parlo

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--measure-memory") {
        return parlo::measureMemory(argv[2]);
    }
    for (const auto& m : parlo::benchModels()) {
        if (m.large && !parlo::largeRequested()) {
            continue;
        }
        benchmark::RegisterBenchmark(("WhisperEncoder30sWindow/" + m.name).c_str(),
                                     parlo::encoderWindow, m)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(m.large ? 1 : 3);
        for (const std::size_t context : {16, 128}) {
            benchmark::RegisterBenchmark(
                ("WhisperDecoderToken/" + m.name + "/" + std::to_string(context)).c_str(),
                parlo::decoderToken, m, context)
                ->Unit(benchmark::kMillisecond)
                // The first steps after the prompt run up to 40 % slower than the rest on this
                // kind of machine; two hundred steps (about a second) make that a small part
                // of the mean, as it is of a dictation's.
                ->Iterations(200);
        }
        for (const int seconds : {5, 15}) {
            benchmark::RegisterBenchmark(
                ("WhisperEscToText/" + m.name + "/" + std::to_string(seconds) + "s").c_str(),
                parlo::escToText, m, seconds)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(m.large ? 1 : 3);
        }
        benchmark::RegisterBenchmark(("WhisperTranscribe10s64Tokens/" + m.name).c_str(),
                                     parlo::transcribeTenSeconds, m)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(m.large ? 1 : 2);
        benchmark::RegisterBenchmark(("WhisperPeakMemory/" + m.name).c_str(), parlo::peakMemory, m)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
