// music_decoder.h: one module decoded by libopenmpt in steps of 20 ms, for the
// page's audio worklet and its capture mode.
//
// The page's clock runs on these steps: step k decodes the samples from
// 882 k to 882 (k + 1) - 1 at 44100 Hz, and the rows the music entered during
// it (looked at every 128 frames, as the desktop's audio layer marks them)
// are what the timeline's tick k + 1 reads, the last of them the position
// reached at sample 882 (k + 1), as demo-capture reads it. The same file is
// built twice for the page, into music_decoder.wasm (loaded by the worklet,
// and by the page's main thread in capture mode only), and natively (the
// check that the wasm decode equals the native one).
//
// One caller (the worklet's thread, or the page's main thread). Failures:
// music_decoder_open returns 0 for a file libopenmpt cannot load; after the
// module's end music_decoder_step gives silence and returns 0.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

constexpr int music_decoder_rate = 44100;
constexpr int music_decoder_step_frames = 882;

// Loads a module from memory (the bytes are copied); 1 on success. A second
// call replaces the first module.
int music_decoder_open(const void* data, size_t size);

// Decodes the next 882 sample frames into the step buffer; returns how many
// the module gave (fewer at its end, the rest silence).
int music_decoder_step();

// The step buffer: 882 frames of interleaved stereo floats.
float* music_decoder_samples();

// How many positions the last step entered (0 when it stayed in one row),
// and the index-th of them in play order, packed as order << 16 | row.
int music_decoder_rows_entered();
uint32_t music_decoder_row_entered(int index);

// The position reached by the samples decoded so far.
int music_decoder_order();
int music_decoder_row();
}
