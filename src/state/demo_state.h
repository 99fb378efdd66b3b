// demo_state.h: the values the timeline hands to the picture.
//
// DemoState has exactly one writer: tick (timer thread, timeline.cpp). display,
// the overlays and the scenes (main thread) only read it, afresh at every use,
// without a lock. Each field is an atomic of its own with relaxed ordering: a
// reader never sees a half-written value, and nothing more is promised (a frame
// may see a new scene_id with clocks not yet reset).
#pragma once

#include <atomic>
#include <cstdint>

struct DemoState {
    std::atomic<int32_t> scene_id{1};     // scene display draws, 1 to 10
    std::atomic<float> scene_time{0.0f};  // main clock, +0.1 per tick
    std::atomic<float> spin_time{0.0f};   // second clock, +0.2 per tick
    std::atomic<float> greet_time{0.0f};  // greeting clock, +0.1 per tick
    std::atomic<float> fade_time{0.0f};   // veil clock, +0.1 per tick
    std::atomic<int32_t> fade_mode{0};    // 0 no veil, 1 fading out, 2 fading in
};

extern DemoState demo_state;  // written by tick only

// Relaxed read of one field: what every reader of DemoState uses.
template <typename T> inline T relaxed(const std::atomic<T>& field) { return field.load(std::memory_order_relaxed); }

// Relaxed write; only tick, and tests or tools standing in for it, call this.
template <typename T> inline void set_relaxed(std::atomic<T>& field, T value)
{
    field.store(value, std::memory_order_relaxed);
}

// DemoState as a plain value: one moment of the demo, taken whole from
// demo_state or put whole into it by the tools, tests and benchmarks that
// replay or set the state (whatever thread draws owns it while it puts one).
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
