// The capture's work per fragment on the audio thread (ring buffer append, level, publication),
// next to the least any recorder must do with a fragment: copy it once.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/audio/AudioCapture.hpp"
#include "core/settings/UserDefaults.hpp"
#include "core/util/CapturingLogger.hpp"
#include "tests/support/FakeAudioInput.hpp"
#include "tests/support/TempDir.hpp"

namespace {

using namespace parlo;

std::vector<float> tone(std::size_t count) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = 0.5F * std::sin(static_cast<float>(i) * 0.17F);
    }
    return samples;
}

// Fragments as the sound server delivers them: 1024 frames, 16 kHz mono (no conversion), or
// 48 kHz stereo from an input that cannot convert by itself.
void captureFragment(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    const double rate = static_cast<double>(state.range(1));
    test::TempDir dir;
    CapturingLogger logger;
    UserDefaults settings(dir / "defaults.json", logger);
    auto input = std::make_shared<test::FakeAudioInput>(AudioFormat{rate, channels});
    AudioCapture capture(60, std::chrono::seconds(10), input, settings);
    capture.start();
    const std::vector<float> fragment = tone(1024 * static_cast<std::size_t>(channels));
    std::size_t pushed = 0;
    for (auto _ : state) {
        input->push(fragment);
        if (++pushed % 4096 == 0) {
            while (capture.levelStream().tryNext()) {
            }
        }
    }
    capture.stop();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(captureFragment)->Args({1, 16'000})->Args({2, 48'000});

void referenceFragmentCopy(benchmark::State& state) {
    const std::vector<float> fragment = tone(1024);
    std::vector<float> recording(960'000);
    std::size_t at = 0;
    for (auto _ : state) {
        std::memcpy(recording.data() + at, fragment.data(), fragment.size() * sizeof(float));
        at = (at + fragment.size()) % (recording.size() - fragment.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(referenceFragmentCopy);

}  // namespace
