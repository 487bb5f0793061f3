// The level relay and the event stream pass every value through a Channel; one hop must cost far
// less than an audio buffer's period.
#include <thread>

#include <benchmark/benchmark.h>

#include "core/util/Channel.hpp"

namespace {

void channelHandOff(benchmark::State& state) {
    for (auto _ : state) {
        parlo::Channel<float> channel;
        std::jthread producer([&channel] {
            for (int i = 0; i < 10'000; ++i) {
                channel.send(static_cast<float>(i));
            }
            channel.close();
        });
        float sum = 0;
        while (auto value = channel.next()) {
            sum += *value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(channelHandOff)->UseRealTime();

}  // namespace
