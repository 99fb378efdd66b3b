// The measured report of a module, rendered by libopenmpt at 44100 Hz from
// its start up to order 18 row 38 (where the demo ends): true peak,
// integrated loudness and loudness range (EBU R128, by libebur128), the RMS of
// each order, how much each scene's two orders differ in their notes, the
// correlation of left and right above 200 Hz, the long-term octave-band
// levels, the level of the closing chord and of the last rows, and each
// part's share of the energy from solo renderings. Used by
// make_music (printed after writing the music, or for any file) and by the
// tests. A module that libopenmpt cannot load gives loaded = false.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int report_band_count = 7;   // octave bands 125 Hz .. 8 kHz
constexpr int report_scene_pairs = 8;  // orders 0-1, 2-3, .. 14-15

// A part: the samples whose names begin with the same first word.
struct report_part {
    std::string name;
    double share = 0;         // of the energy of the whole mix
    double upper_share = 0;   // of the mix's energy above 2 kHz
    double centre_share = 0;  // of the part's own energy, in the mid (L+R) signal
};

struct music_report {
    bool loaded = false;
    double seconds = 0;                   // rendered length
    double true_peak_db = -200;           // dBTP, the louder channel
    double integrated_lufs = -200;        // LUFS
    double loudness_range_lu = 0;         // LU
    std::vector<double> order_rms_db;     // orders 0..17
    double rms_spread_db = 0;             // loudest minus quietest of order_rms_db
    std::vector<double> pair_difference;  // share of note events not in both orders
    double correlation_above_200 = 1;     // left against right, high-passed
    double band_db[report_band_count] = {};
    double band_deviation_db[report_band_count] = {};  // from the line through 1 kHz, -1.5 dB a band
    std::vector<report_part> parts;                    // empty unless asked for
    double end_strike_db = -200;                       // RMS of order 18 rows 16 to 19, the closing chord
    double end_last_db = -200;                         // RMS of order 18 rows 36 and 37, before the demo ends
};

// Centre frequencies of the octave bands.
extern const double report_band_hz[report_band_count];

// Measures a module; solo renderings of each part when with_parts.
music_report measure_music(const std::vector<uint8_t>& bytes, bool with_parts);

// Writes the report as a readable table.
void print_report(FILE* out, const music_report& report);
