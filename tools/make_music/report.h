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
    bool tonal = false;       // not a drum or effect: its notes are pitches
    bool filtered = false;    // an instrument with a resonant filter plays it
    // energy of the 44.1 kHz solo rendering that a 176.4 kHz one, brought
    // down to 44.1 kHz, does not have (the energy of their difference:
    // folded partials, and what the player's resampler takes out), relative
    // to the part's energy, in dB; only for unfiltered tonal parts, when
    // asked for
    double aliasing_db = 0;
};

// The five 0.5 s windows before the mix falls silent.
constexpr int report_end_windows = 5;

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
    // The ending: the closing chord is the last row of order 18 on which a
    // note starts; its level over that row and the three after; the level of
    // rows 36 and 37, before the demo ends; the RMS of the five 0.5 s windows
    // before the point after which every 10 ms block stays under -60 dBFS,
    // and the row of order 18 where that point lies; cymbal notes in order 18.
    int end_strike_row = -1;
    double end_strike_db = -200;
    double end_last_db = -200;
    double end_window_db[report_end_windows] = {};
    double end_quiet_row = 64;
    int end_cymbal_notes = 0;
    // The top of the spectrum, in 2048-frame Hann-windowed frames without
    // overlap: the energy of both sides in 11.3-22 kHz and above 16 kHz as a
    // share of all of it (dB), and the median over frames louder than -60 dBFS
    // of the magnitude-weighted spectral centroid of the mono mix (L+R)/2.
    double top_share_db = 0;
    double above_16k_share_db = 0;
    double centroid_median_hz = 0;
    // Pitched note events (on tonal parts) of each order, and those on pitch
    // classes outside A natural minor.
    std::vector<int> pitched_events, out_of_key_events;
};

// Centre frequencies of the octave bands.
extern const double report_band_hz[report_band_count];

// Measures a module; solo renderings of each part when with_parts, and
// their 176.4 kHz renderings for the aliasing figure when with_aliasing too.
music_report measure_music(const std::vector<uint8_t>& bytes, bool with_parts, bool with_aliasing = false);

// Writes the report as a readable table.
void print_report(FILE* out, const music_report& report);
