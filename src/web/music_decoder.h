// music_decoder.h: one module decoded by libopenmpt in steps of 20 ms, for the
// page's audio worklet and its capture mode.
//
// The page's clock runs on these steps: step k decodes the samples from
// 882 k to 882 (k + 1) - 1 at 44100 Hz, and the position the music has then
// reached (order, row) is what the timeline's tick k + 1 reads, exactly as
// demo-capture reads it after decoding up to sample 882 (k + 1). The same file
// is built three ways: into the worklet's wasm, into the demo's wasm (capture
// mode) and natively (the check that the wasm decode equals the native one).
//
// One caller (the worklet's thread, or the page's main thread). Failures:
// music_decoder_open returns 0 for a file libopenmpt cannot load; after the
// module's end music_decoder_step gives silence and returns 0.
#pragma once

#include <cstddef>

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

// The position reached by the samples decoded so far.
int music_decoder_order();
int music_decoder_row();
}
