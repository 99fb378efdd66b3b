// state_sample.h: the demo's states of a whole replay of the timeline with the
// music clock, as values (StateSample, state/demo_state.h), for the tools,
// tests and benchmarks that set the state by hand per frame; and the median
// of timings. The capture's thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "music_clock.h"
#include "state/demo_state.h"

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
