// music_decoder.cpp: libopenmpt's decode in 20 ms steps (see music_decoder.h).
#include "music_decoder.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>

namespace {

openmpt_module* module = nullptr;  // the loaded module; the previous one freed on reopen
float step_buffer[music_decoder_step_frames * 2];
bool ended = false;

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
    if (!module) return 0;
    openmpt_module_set_repeat_count(module, 0);
    return 1;
}

int music_decoder_step()
{
    int got = 0;
    if (module && !ended) {
        got = int(openmpt_module_read_interleaved_float_stereo(module, music_decoder_rate, music_decoder_step_frames,
                                                               step_buffer));
        if (got == 0) ended = true;
    }
    std::fill(step_buffer + got * 2, step_buffer + music_decoder_step_frames * 2, 0.0f);
    return got;
}

float* music_decoder_samples() { return step_buffer; }

int music_decoder_order() { return module ? openmpt_module_get_current_order(module) : -1; }
int music_decoder_row() { return module ? openmpt_module_get_current_row(module) : -1; }
}
