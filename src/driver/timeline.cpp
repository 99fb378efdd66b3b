// timeline.cpp: tick, the timeline's events and the clocks. See timeline.h.
#include "driver/timeline.h"

#include "platform/audio/audio.h"
#include "platform/process/process_end.h"
#include "state/demo_state.h"
#include "state/music_handle.h"

namespace {

// The audio layer's marks read so far: the timer thread's cursor in its ring.
// The ring keeps the last 255 changes of position, one per row at most
// (half a minute of our music). Should this thread be held longer than that,
// the oldest are overwritten before it reads them: the events of those rows
// are never applied (a veil or a cut lost, the scene shown being the last
// one among the rows still kept), and the tick goes on from the oldest mark
// kept; the row heard now is always read.
uint64_t marks_read = 0;

size_t heard_rows(uint32_t handle, uint32_t* positions, size_t capacity)
{
    return audio_rows_heard(handle, marks_read, positions, capacity);
}

}  // namespace

size_t (*rows_played_source)(uint32_t handle, uint32_t* positions, size_t capacity) = heard_rows;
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

// The cuts and veil events, each tied to one row of the music.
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

constexpr uint32_t end_position = music_position(timeline_end_order, timeline_end_row);

// The row the music was on at the previous tick, or no_position after a
// reset (no value the audio layer reports for a playing module); written by
// tick and reset_timeline only.
constexpr uint32_t no_position = 0xFFFFFFFFu;
uint32_t current_position = no_position;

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

void apply_events_at(uint32_t position)
{
    for (const TimelineEvent& event : timeline_events)
        if (music_position(event.order, event.row) == position) apply(event);
}

// clock += step, the float widened to double and the sum stored back as float.
void advance(std::atomic<float>& clock, double step)
{
    float value = relaxed(clock);
    value += step;
    set_relaxed(clock, value);
}

}  // namespace

void reset_timeline()
{
    set_relaxed(demo_state.scene_id, 1);
    set_relaxed(demo_state.scene_time, 0.0f);
    set_relaxed(demo_state.spin_time, 0.0f);
    set_relaxed(demo_state.greet_time, 0.0f);
    set_relaxed(demo_state.fade_time, 0.0f);
    set_relaxed(demo_state.fade_mode, 0);
    current_position = no_position;
}

void tick()
{
    uint32_t played[rows_per_tick];
    const size_t count = rows_played_source(music_handle, played, rows_per_tick);

    // The rows played and left since the previous tick, in play order.
    for (size_t i = 0; i + 1 < count; ++i) {
        if (played[i] == end_position) {
            timeline_end(demo_exit_status);
            return;  // only reached when a tool catches the end
        }
        apply_events_at(played[i]);
    }
    // The row heard now, entered at this tick or still playing since.
    if (count > 0) current_position = played[count - 1];
    if (current_position == end_position) {
        timeline_end(demo_exit_status);
        return;
    }
    apply_events_at(current_position);

    advance(demo_state.scene_time, 0.1);
    advance(demo_state.spin_time, 0.2);
    advance(demo_state.greet_time, 0.1);
    advance(demo_state.fade_time, 0.1);
}
