// timeline.cpp: tick, the timeline's events and the clocks. See timeline.h.
#include "driver/timeline.h"

#include "platform/audio.h"
#include "platform/process_end.h"
#include "state/demo_state.h"
#include "state/music_handle.h"

DemoState demo_state;

uint32_t (*position_source)(uint32_t handle) = audio_position;
void (*timeline_end)(int status) = end_process;

namespace {

enum : unsigned { reset_scene = 1, reset_spin = 2, reset_greet = 4 };
enum : int { veil_keep = -1, veil_out = 1, veil_in = 2 };

struct TimelineEvent {
    uint16_t order, row;
    int32_t scene;    // new scene_id, or 0 to keep it
    unsigned resets;  // clocks set to 0
    int veil;         // new fade_mode (fade_time := 0), or veil_keep
};

// The cuts and veil events in play order, matched on the exact position in
// every tick, and applied late when a tick finds the music already past them.
const TimelineEvent timeline_events[] = {
    {1, 42, 0, 0, veil_in},
    {2, 0, 2, reset_scene | reset_greet, veil_out},
    {3, 42, 0, 0, veil_in},
    {4, 0, 3, reset_scene | reset_greet, veil_out},
    {5, 42, 0, 0, veil_in},
    {6, 0, 4, 0, veil_out},
    {7, 42, 0, 0, veil_in},
    {8, 0, 7, 0, veil_out},
    {9, 42, 0, 0, veil_in},
    {10, 0, 6, reset_scene | reset_spin | reset_greet, veil_out},
    {11, 42, 0, 0, veil_in},
    {12, 0, 5, reset_scene, veil_out},
    {13, 42, 0, 0, veil_in},
    {14, 0, 9, reset_scene, veil_out},
    {15, 42, 0, 0, veil_in},
    {16, 0, 8, reset_scene, veil_out},
    {17, 0, 10, reset_scene | reset_spin | reset_greet, veil_keep},
};

// The position of the previous tick as order * 65536 + row, or no_position
// after a reset; written by tick and reset_demo_state only.
constexpr uint32_t no_position = 0xFFFFFFFFu;
uint32_t previous_place = no_position;

// Positions in play order: order first, then row.
constexpr uint32_t place(uint32_t order, uint32_t row) { return (order << 16) | row; }

// Whether the music went from `before` to `now` over `event` without a tick on
// it: a busy machine can hold the timer thread, or the heard position can jump
// rows at once, and a cut missed that way would skip a whole scene.
bool passed_over(uint32_t before, uint32_t event, uint32_t now)
{
    return before != no_position && before < event && event < now;
}

void apply(const TimelineEvent& event)
{
    if (event.scene != 0) set_relaxed(demo_state.scene_id, event.scene);
    if (event.resets & reset_scene) set_relaxed(demo_state.scene_time, 0.0f);
    if (event.resets & reset_spin) set_relaxed(demo_state.spin_time, 0.0f);
    if (event.resets & reset_greet) set_relaxed(demo_state.greet_time, 0.0f);
    if (event.veil != veil_keep) {
        set_relaxed(demo_state.fade_mode, event.veil);
        set_relaxed(demo_state.fade_time, 0.0f);
    }
}

// clock += step, the float widened to double and the sum stored back as float.
void advance(std::atomic<float>& clock, double step)
{
    float value = relaxed(clock);
    value += step;
    set_relaxed(clock, value);
}

}  // namespace

void reset_demo_state()
{
    set_relaxed(demo_state.scene_id, 1);
    set_relaxed(demo_state.scene_time, 0.0f);
    set_relaxed(demo_state.spin_time, 0.0f);
    set_relaxed(demo_state.greet_time, 0.0f);
    set_relaxed(demo_state.fade_time, 0.0f);
    set_relaxed(demo_state.fade_mode, 0);
    previous_place = no_position;
}

void tick()
{
    const uint32_t position = position_source(music_handle);
    const uint32_t music_order = position & 0xFFFFu;
    const uint32_t music_row = position >> 16;
    const uint32_t now = place(music_order, music_row), before = previous_place;
    previous_place = now;

    const uint32_t end = place(timeline_end_order, timeline_end_row);
    if (now == end || passed_over(before, end, now)) {
        timeline_end(1);
        return;  // only reached when a tool catches the end
    }
    for (const TimelineEvent& event : timeline_events) {
        const uint32_t at = place(event.order, event.row);
        if (at == now || passed_over(before, at, now)) apply(event);
    }

    advance(demo_state.scene_time, 0.1);
    advance(demo_state.spin_time, 0.2);
    advance(demo_state.greet_time, 0.1);
    advance(demo_state.fade_time, 0.1);
}
