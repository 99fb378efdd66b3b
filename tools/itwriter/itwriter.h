// Impulse Tracker module writer.
//
// Turns an it_module (order list, patterns, 16-bit mono PCM samples, initial
// speed and tempo, channel pan and volume) into the bytes of an .it file in
// sample mode (no instruments). Used by the music generator (tools/make_music)
// and by the tests. Invalid input (a value out of its field's range, a pattern
// whose packed data does not fit, too many orders, patterns or samples) makes
// write_it throw std::invalid_argument; nothing is written in that case.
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
    int sample = 0;   // 1-based sample number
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
    std::vector<int16_t> pcm;   // mono, signed 16-bit
    uint32_t c5_speed = 44100;  // playback rate of note C-5
    int default_volume = 64;    // 0..64
    int global_volume = 64;     // 0..64
    bool loop = false;
    uint32_t loop_begin = 0;  // in samples
    uint32_t loop_end = 0;    // in samples, exclusive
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
};

// A pattern of the given size with every cell empty.
it_pattern make_pattern(int rows, int channels);

// The cell at (row, channel); no bounds check beyond the vector's own.
it_cell& cell_at(it_pattern& pattern, int row, int channel);

// The whole file. Throws std::invalid_argument on invalid input.
std::vector<uint8_t> write_it(const it_module& module);

// Writes bytes to a file; false when the file cannot be written.
bool save_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
