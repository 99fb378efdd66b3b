// The cost of one tick, with a position query that costs nothing, and with the
// audio layer's query of a module that is not playing.
#include <benchmark/benchmark.h>

#include "driver/demo_state.h"
#include "driver/timeline.h"
#include "platform/audio.h"

static uint32_t still_position(uint32_t) { return music_position(3, 10); }

static void tick_without_event(benchmark::State& state)
{
    position_source = still_position;
    reset_demo_state();
    for (auto _ : state) tick();
    benchmark::DoNotOptimize(relaxed(demo_state.scene_time));
}
BENCHMARK(tick_without_event)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", [](const std::vector<double>& v) {
        std::vector<double> sorted(v);
        std::sort(sorted.begin(), sorted.end());
        return sorted[static_cast<size_t>(0.99 * (sorted.size() - 1))];
    });

static void tick_with_audio_query(benchmark::State& state)
{
    position_source = audio_position;
    reset_demo_state();
    for (auto _ : state) tick();
    benchmark::DoNotOptimize(relaxed(demo_state.scene_time));
}
BENCHMARK(tick_with_audio_query)->Repetitions(20)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
