// music_clock.h: the music decoded by libopenmpt in lockstep with the timeline.
//
// The capture runs on one thread and keeps time in samples of decoded music
// (44100 Hz): tick() runs at every 20 ms of music (882 samples; the first at
// sample 882, as the demo's timer first fires 20 ms after it starts) and
// frame k is shown at k/60 s (sample 735 k). music_clock_reach_frame(k)
// decodes up to frame k's time and runs every tick due on the way, a tick
// falling on the frame's own sample included; the tick reads the positions
// (order, row) the music decoded so far went through since the last tick,
// as looked at after each piece of at most 1024 samples (a row shorter than
// that could pass unseen; ours last 1764 samples or more). So the run is the same on every
// machine. The end of the timeline is caught through the timeline_end hook
// and recorded instead of ending the process.
//
// Thread: the capture's main thread only. Failures: music_clock_open returns
// false with a message; a module that ends before the timeline does is
// padded with silence and reported by music_clock_music_ended().
#pragma once

#include <cstdint>
#include <string>

constexpr int music_rate = 44100;
constexpr int64_t tick_samples = 882;   // 20 ms
constexpr int64_t frame_samples = 735;  // 1/60 s

// What receives decoded audio: interleaved stereo floats, `frames` sample
// frames starting at sample `first` of the music. May be null.
extern void (*music_audio_sink)(int64_t first, const float* stereo, int frames);  // written by the caller

// Loads path (a module file) afresh, resets DemoState and points
// rows_played_source and timeline_end here. Call again for a second pass.
bool music_clock_open(const std::string& path, std::string& error);

// Decodes up to sample 735 k, running every tick due on the way. False when
// the timeline ended at one of those ticks (frame k is then not shown).
bool music_clock_reach_frame(int64_t k);

// Decodes up to `sample` without ticking (the audio under the last frame).
void music_clock_decode_to(int64_t sample);

uint32_t music_clock_order();  // position of the music decoded so far
uint32_t music_clock_row();
int music_clock_num_orders();
bool music_clock_music_ended();  // the module ran out first
