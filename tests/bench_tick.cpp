// The cost of one tick: with a position that costs nothing to read, and with
// the audio layer's query while music plays (through the silent output here).
// Each call is timed on its own, so the counters give the median and the 99th
// percentile of single ticks (steady-clock reads included, about 20 ns).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "driver/timeline.h"
#include "platform/audio/audio.h"
#include "state/demo_state.h"
#include "state/music_handle.h"

// The music staying on order 3, row 10, entered before the first tick.
static size_t still_row(uint32_t, uint32_t* positions, size_t)
{
    static bool entered = false;
    if (entered) return 0;
    entered = true;
    positions[0] = music_position(3, 10);
    return 1;
}

// The audio layer's marks, the source tick reads by default.
static size_t (*const heard_rows)(uint32_t, uint32_t*, size_t) = rows_played_source;

static void time_ticks(benchmark::State& state)
{
    std::vector<double> ns;
    ns.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        tick();
        const auto end = std::chrono::steady_clock::now();
        ns.push_back(std::chrono::duration<double, std::nano>(end - start).count());
    }
    std::sort(ns.begin(), ns.end());
    state.counters["median_ns"] = ns[ns.size() / 2];
    state.counters["p99_ns"] = ns[ns.size() * 99 / 100];
    benchmark::DoNotOptimize(relaxed(demo_state.scene_time));
}

static void tick_without_event(benchmark::State& state)
{
    rows_played_source = still_row;
    reset_timeline();
    time_ticks(state);
}
BENCHMARK(tick_without_event);

static void tick_while_music_plays(benchmark::State& state)
{
    static bool playing = false;
    if (!playing) {
        audio_open_output(44100);
        music_handle = audio_load_music((std::string(DEMO_SOURCE_DIR) + "/data/music.it").c_str());
        audio_start();
        audio_play(music_handle, 0, 0);
        playing = true;
    }
    rows_played_source = heard_rows;
    reset_timeline();
    time_ticks(state);
}
BENCHMARK(tick_while_music_plays);

BENCHMARK_MAIN();
