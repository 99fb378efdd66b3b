// frame_run.h: the second pass of a capture: the demo's frames, drawn.
//
// run_frames replays the timeline from the start with the music clock and,
// for every frame up to the last one wanted, either draws it with the demo's
// own draw_frame into the offscreen context and hands the picture, filtered
// down to its size (read_picture), to `sink`,
// or, for a frame not wanted, only advances what a frame carries over to the
// next (the twinkle choice from rand() and the twinkle alphas, through the
// demo's own choose_twinkle and draw_twinkles, skipped in the finale as the
// frame does), so a range starting late shows exactly what the whole run
// shows there. rand() is never seeded, as in the demo.
// Capture main thread, with the offscreen context current. Failures: the
// sink's false stops the run (run_frames returns false); so does an
// interruption.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Called for each wanted frame with the caller's `output` (what it writes
// to): the frame's number, its index among the wanted frames, the 4:3
// picture (RGBA, top row first, picture_layout's size) and the scene on show.
using frame_sink = bool (*)(void* output, int64_t frame, int64_t index, const std::vector<uint8_t>& rgba, int scene,
                            std::string& error);

// wanted: ascending frame numbers. `task` names the progress line.
bool run_frames(const std::string& music_path, const std::vector<int64_t>& wanted, frame_sink sink, void* output,
                const char* task, std::string& error);
