// music_decoder.cpp: libopenmpt's decode in 20 ms steps (see music_decoder.h).
#include "music_decoder.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr int piece_frames = 128;  // decoding piece: the resolution of the rows entered, as the desktop's

openmpt_module* module = nullptr;  // the loaded module; the previous one freed on reopen
float step_buffer[music_decoder_step_frames * 2];
bool ended = false;
// The positions entered during the last step (order << 16 | row), in play
// order, and the last position seen; a step of 882 frames has 7 pieces.
constexpr int most_rows = (music_decoder_step_frames + piece_frames - 1) / piece_frames;
uint32_t rows_entered[most_rows];
int rows_entered_count = 0;
uint32_t last_position = 0xFFFFFFFFu;

uint32_t current_position()
{
    return (uint32_t(openmpt_module_get_current_order(module)) & 0xFFFFu) << 16 |
        (uint32_t(openmpt_module_get_current_row(module)) & 0xFFFFu);
}

void drop_log(const char*, void*) {}

}  // namespace

extern "C" {

int music_decoder_open(const void* data, size_t size)
{
    if (module) openmpt_module_destroy(module);
    // Loaded as the demo's audio layer loads it: played once, stopping at the
    // end, no scan of sub-songs, nothing printed.
    const openmpt_module_initial_ctl ctls[] = {
        {"play.at_end", "stop"}, {"load.skip_subsongs_init", "1"}, {nullptr, nullptr}};
    int error = 0;
    module = openmpt_module_create_from_memory2(data, size, drop_log, nullptr, openmpt_error_func_ignore, nullptr,
                                                &error, nullptr, ctls);
    ended = false;
    rows_entered_count = 0;
    last_position = 0xFFFFFFFFu;
    if (!module) return 0;
    openmpt_module_set_repeat_count(module, 0);
    return 1;
}

int music_decoder_step()
{
    int got = 0;
    rows_entered_count = 0;
    // In pieces of 128 frames, the position looked at after each: a row
    // shorter than a step is seen as long as it lasts at least a piece.
    while (module && !ended && got < music_decoder_step_frames) {
        const int want = std::min(piece_frames, music_decoder_step_frames - got);
        const int piece =
            int(openmpt_module_read_interleaved_float_stereo(module, music_decoder_rate, want, step_buffer + got * 2));
        got += piece;
        // Once the module has ended, libopenmpt's position is no row played.
        if (piece < want) {
            ended = true;
            break;
        }
        const uint32_t position = current_position();
        if (position != last_position && rows_entered_count < most_rows) rows_entered[rows_entered_count++] = position;
        last_position = position;
    }
    std::fill(step_buffer + got * 2, step_buffer + music_decoder_step_frames * 2, 0.0f);
    return got;
}

int music_decoder_rows_entered() { return rows_entered_count; }
uint32_t music_decoder_row_entered(int index)
{
    return index >= 0 && index < rows_entered_count ? rows_entered[index] : 0xFFFFFFFFu;
}

float* music_decoder_samples() { return step_buffer; }

int music_decoder_order() { return module ? openmpt_module_get_current_order(module) : -1; }
int music_decoder_row() { return module ? openmpt_module_get_current_row(module) : -1; }
}
