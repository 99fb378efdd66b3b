// plan.cpp: the first pass of a capture. See plan.h. Capture main thread.
#include "plan.h"

#include "music_clock.h"
#include "state/demo_state.h"

namespace {
// Runs the whole timeline once to learn which frames a capture covers. make_plan opens the music
// and steps music_clock_reach_frame frame by frame; after each step the scene gives the scenes'
// bounds and the music's order the asked range. This count stays 0 until a music file has opened.
int num_orders = 0;  // written by make_plan only
}

int plan_num_orders() { return num_orders; }

bool make_plan(const std::string& music_path, int first_order, int last_order, int64_t max_frames, CapturePlan& plan,
               std::string& error)
{
    plan = CapturePlan{};
    for (int s = 0; s <= scene_count; ++s) plan.scene_start[s] = plan.scene_end[s] = -1;
    if (!music_clock_open(music_path, error)) return false;
    num_orders = music_clock_num_orders();

    bool in_range = false, range_done = false;
    int scenes_seen = 0, previous_scene = 0, previous_order = -1;
    int64_t k = 0;
    // Goes on after the range is done, since the scenes and end_frame need the whole timeline.
    for (;; ++k) {
        if (!music_clock_reach_frame(k)) break;
        if (music_clock_music_ended()) {
            plan.music_ran_out = true;
            break;
        }
        const int scene = relaxed(demo_state.scene_id);
        if (scene != previous_scene && scene >= 1 && scene <= scene_count) {
            if (previous_scene >= 1) plan.scene_end[previous_scene] = k;
            if (plan.scene_start[scene] < 0 && scenes_seen < scene_count) plan.play_order[scenes_seen++] = scene;
            // A scene entered again overwrites its start and later its end, but keeps its first
            // place in play_order.
            plan.scene_start[scene] = k;
            previous_scene = scene;
        }
        const int order = int(music_clock_order());
        if (!range_done) {
            const bool inside =
                order >= first_order && order <= last_order && (max_frames == 0 || plan.frame_count < max_frames);
            if (inside && !in_range) {
                in_range = true;
                plan.first_frame = k;
            }
            // Final: if the music jumps back into the orders, the range does not reopen.
            if (in_range && !inside) range_done = true;
            if (in_range && !range_done) {
                // The range's own first frame is not listed, only later changes of order.
                if (plan.frame_count > 0 && order != previous_order) plan.order_starts.push_back(k);
                ++plan.frame_count;
            }
            previous_order = order;
        }
    }
    plan.end_frame = k;
    if (previous_scene >= 1) plan.scene_end[previous_scene] = k;
    // The audio under the last frame of the range.
    if (plan.frame_count > 0) music_clock_decode_to((plan.first_frame + plan.frame_count) * frame_samples);
    if (plan.frame_count == 0) {
        error = "orders " + std::to_string(first_order) + "-" + std::to_string(last_order) +
            " hold no frame of the demo (it ends at order 18, row 38)";
        return false;
    }
    return true;
}
