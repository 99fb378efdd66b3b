// Impulse Tracker module writer.
//
// Turns an it_module (order list, patterns, 16-bit mono or stereo PCM samples,
// initial speed and tempo, channel pan and volume, and optionally instruments
// with envelopes, filter and new-note action) into the bytes of an .it file.
// Without instruments the file is in sample mode and the pattern's instrument
// column names samples; with them it is in instrument mode and the column
// names instruments. The sample data is stored as it is, or IT 2.14-compressed
// (compress_samples; a stereo sample's two channels one after the other, each
// compressed on its own). Used by the music generator (tools/make_music) and
// by the tests. Invalid input (a value out of its field's range, a pattern whose
// packed data does not fit, too many orders, patterns, samples or instruments,
// a malformed envelope) makes write_it throw std::invalid_argument; nothing is
// written in that case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int it_max_channels = 64;
constexpr int it_note_off = 255;
constexpr int it_note_cut = 254;

// One cell of a pattern. A negative note or volume, a sample of 0 and an
// effect of 0 mean "nothing in that column".
struct it_cell {
    int note = -1;    // 0..119 (C-5 = 60), it_note_off, it_note_cut
    int sample = 0;   // 1-based sample (sample mode) or instrument number
    int volume = -1;  // 0..64 volume, 128..192 pan
    int effect = 0;   // 1 = A, 2 = B, ... 26 = Z
    int param = 0;    // 0..255
};

struct it_pattern {
    int rows = 64;               // 32..200
    int channels = 0;            // 1..it_max_channels
    std::vector<it_cell> cells;  // rows * channels, row by row
};

struct it_sample {
    std::string name;
    std::vector<int16_t> pcm;    // signed 16-bit: mono, or the left channel
    std::vector<int16_t> right;  // empty (mono) or the right channel, as long as pcm
    uint32_t c5_speed = 44100;   // playback rate of note C-5
    int default_volume = 64;     // 0..64
    int global_volume = 64;      // 0..64
    bool loop = false;
    uint32_t loop_begin = 0;  // in samples
    uint32_t loop_end = 0;    // in samples, exclusive
    // A sustain loop repeats until the note is released (note off), then the
    // sample plays on past its end: a held sound with a release and tail.
    bool sustain_loop = false;
    uint32_t sustain_begin = 0;  // in samples
    uint32_t sustain_end = 0;    // in samples, exclusive
};

// An envelope: up to 25 nodes (tick, value), ticks rising from 0. Volume
// values are 0..64; filter values -32..32 move the cutoff from the
// instrument's initial value (32 steps of about a semitone's worth each way).
// The sustain loop holds the envelope between two nodes (the same node twice
// holds it still) until the note is released by a note off.
struct it_envelope_node {
    int tick;   // 0..65535
    int value;  // 0..64 (volume) or -32..32 (filter)
};

struct it_envelope {
    std::vector<it_envelope_node> nodes;  // empty: envelope off
    int sustain_begin = -1;               // node index, -1: no sustain loop
    int sustain_end = -1;                 // node index >= sustain_begin
};

// New-note action: what becomes of a channel's note when the next one starts.
enum it_new_note_action { it_nna_cut = 0, it_nna_continue = 1, it_nna_note_off = 2, it_nna_note_fade = 3 };

// An instrument plays one sample over the whole keyboard, or one sample per
// note when note_samples is given (so that each range of notes can play a
// sample made for it).
struct it_instrument {
    std::string name;
    int sample = 1;                    // 1-based sample number
    std::vector<int> note_samples;     // empty, or 120 sample numbers, one per note (C-0 first)
    int new_note_action = it_nna_cut;  // it_new_note_action
    int fadeout = 0;                   // 0..1024: once fading, 1024/fadeout ticks to silence
    int global_volume = 128;           // 0..128
    int filter_cutoff = -1;            // 0..127, -1: no filter
    int filter_resonance = -1;         // 0..127, -1: none
    it_envelope volume;                // values 0..64
    it_envelope filter;                // values -32..32 (scales filter_cutoff)
};

struct it_module {
    std::string name;
    int speed = 6;                    // ticks per row, 1..255
    int tempo = 125;                  // 32..255
    int global_volume = 128;          // 0..128
    int mix_volume = 48;              // 0..128
    int separation = 128;             // 0..128
    std::vector<int> channel_pan;     // 0..64 per channel; missing: 32
    std::vector<int> channel_volume;  // 0..64 per channel; missing: 64
    std::vector<int> orders;          // pattern numbers (254 skip allowed)
    std::vector<it_pattern> patterns;
    std::vector<it_sample> samples;
    std::vector<it_instrument> instruments;  // empty: sample mode
    bool compress_samples = false;           // store the sample data IT 2.14-compressed
};

// A pattern of the given size with every cell empty.
it_pattern make_pattern(int rows, int channels);

// The cell at (row, channel); no bounds check beyond the vector's own.
it_cell& cell_at(it_pattern& pattern, int row, int channel);

// The whole file. Throws std::invalid_argument on invalid input.
std::vector<uint8_t> write_it(const it_module& module);

// Writes bytes to a file; false when the file cannot be written.
bool save_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
