// plan.h: the first pass of a capture: which frames it writes.
//
// make_plan runs the demo's timeline over the whole music with the music
// clock (ticks only, nothing drawn, no rand() drawn either) and finds the
// frames of an order range, where every scene starts and ends, and where the
// demo ends; it also hands the audio of the range to music_audio_sink when
// that is set. The second pass (frame_run) then knows its length beforehand.
// Capture main thread. Failures: false with a message (the music cannot be
// read, or the range holds no frame).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int scene_count = 10;

struct CapturePlan {
    int64_t first_frame = 0;               // first frame of the range
    int64_t frame_count = 0;               // frames of the range (after any limit)
    int64_t end_frame = 0;                 // first frame the demo no longer shows
    int64_t scene_start[scene_count + 1];  // by scene_id: first frame, or -1
    int64_t scene_end[scene_count + 1];    // by scene_id: first frame after it
    int play_order[scene_count];           // scene ids in the order they appear
    bool music_ran_out = false;            // the module ended before the timeline did
    std::vector<int64_t> order_starts;     // frames of the range where the music enters another order
};

// Frames whose music position lies in orders first_order..last_order, at
// most max_frames of them (0: no limit).
bool make_plan(const std::string& music_path, int first_order, int last_order, int64_t max_frames, CapturePlan& plan,
               std::string& error);

// Orders of the module (valid after make_plan).
int plan_num_orders();
