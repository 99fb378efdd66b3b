// music_clock.cpp: the music decoded in lockstep with the timeline. See
// music_clock.h. Capture main thread only.
#include "music_clock.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "driver/timeline.h"
#include "platform/audio/audio.h"
#include "state/demo_state.h"

void (*music_audio_sink)(int64_t, const float*, int) = nullptr;

namespace {

// All written by the functions below only, on the capture's thread.
openmpt_module* module = nullptr;  // loaded through the demo's own loader; never freed
int64_t decoded = 0;               // samples decoded so far
int64_t ticks_run = 0;             // ticks run so far
bool timeline_ended = false;
bool music_ended = false;

// The positions the decoding entered since the last tick, in play order
// (looked at after each piece decoded, a tick's sample always ending one),
// and the last position seen.
std::vector<uint32_t> rows_entered;
uint32_t last_position = 0xFFFFFFFFu;

size_t decoded_rows(uint32_t, uint32_t* positions, size_t capacity)
{
    const size_t count = std::min(rows_entered.size(), capacity);
    std::copy(rows_entered.end() - std::ptrdiff_t(count), rows_entered.end(), positions);
    rows_entered.clear();
    return count;
}

void note_position()
{
    const uint32_t position = music_position(music_clock_order(), music_clock_row());
    if (position != last_position) rows_entered.push_back(position);
    last_position = position;
}

void catch_end(int) { timeline_ended = true; }

}  // namespace

bool music_clock_open(const std::string& path, std::string& error)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::fclose(file);
    const uint32_t handle = audio_load_music(path.c_str());
    module = audio_module(handle);
    if (!module) {
        error = path + " is not a module that libopenmpt can play (empty, cut short or another format)";
        return false;
    }
    if (uint32_t(openmpt_module_get_num_orders(module)) <= timeline_end_order) {
        error = path + " has " + std::to_string(openmpt_module_get_num_orders(module)) +
            " orders; the timeline needs " + std::to_string(timeline_end_order + 1) + " (it ends at order 18, row 38)";
        return false;
    }
    decoded = 0;
    ticks_run = 0;
    timeline_ended = false;
    music_ended = false;
    rows_entered.clear();
    last_position = 0xFFFFFFFFu;
    reset_timeline();
    rows_played_source = decoded_rows;
    timeline_end = catch_end;
    return true;
}

void music_clock_decode_to(int64_t sample)
{
    constexpr int piece = 1024;
    float buffer[piece * 2];
    while (decoded < sample) {
        const int want = int(std::min<int64_t>(piece, sample - decoded));
        int got = 0;
        if (!music_ended) got = int(openmpt_module_read_interleaved_float_stereo(module, music_rate, want, buffer));
        if (got < want) {
            // The module has ended: silence from here on.
            if (!music_ended && got == 0) music_ended = true;
            std::fill(buffer + got * 2, buffer + want * 2, 0.0f);
        }
        if (music_audio_sink) music_audio_sink(decoded, buffer, want);
        decoded += want;
        note_position();
    }
}

bool music_clock_reach_frame(int64_t k)
{
    const int64_t frame_time = k * frame_samples;
    while (!timeline_ended && (ticks_run + 1) * tick_samples <= frame_time) {
        music_clock_decode_to((ticks_run + 1) * tick_samples);
        ++ticks_run;
        tick();
    }
    if (timeline_ended) return false;
    music_clock_decode_to(frame_time);
    return true;
}

uint32_t music_clock_order() { return uint32_t(openmpt_module_get_current_order(module)) & 0xFFFFu; }
uint32_t music_clock_row() { return uint32_t(openmpt_module_get_current_row(module)) & 0xFFFFu; }
int music_clock_num_orders() { return openmpt_module_get_num_orders(module); }
bool music_clock_music_ended() { return music_ended; }
