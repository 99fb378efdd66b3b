// state_sample.h: DemoState as a value, for the tools, tests and benchmarks
// that replay the timeline with the music clock and set its state by hand per
// frame; and the median of timings. Whatever thread draws owns the state
// while it puts a sample.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "music_clock.h"
#include "state/demo_state.h"

struct StateSample {
    int32_t scene_id, fade_mode;
    float scene_time, spin_time, greet_time, fade_time;
};

inline StateSample take_state()
{
    return {relaxed(demo_state.scene_id),  relaxed(demo_state.fade_mode),  relaxed(demo_state.scene_time),
            relaxed(demo_state.spin_time), relaxed(demo_state.greet_time), relaxed(demo_state.fade_time)};
}

inline void put_state(const StateSample& s)
{
    set_relaxed(demo_state.scene_id, s.scene_id);
    set_relaxed(demo_state.fade_mode, s.fade_mode);
    set_relaxed(demo_state.scene_time, s.scene_time);
    set_relaxed(demo_state.spin_time, s.spin_time);
    set_relaxed(demo_state.greet_time, s.greet_time);
    set_relaxed(demo_state.fade_time, s.fade_time);
}

// The demo's state at every frame from the start to the end of the timeline,
// replayed with the music clock (opened by the caller).
inline std::vector<StateSample> record_states()
{
    std::vector<StateSample> states;
    for (int64_t k = 0; music_clock_reach_frame(k) && !music_clock_music_ended(); ++k) states.push_back(take_state());
    return states;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}
