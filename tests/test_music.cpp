// The committed modules: data/music.it as libopenmpt plays it (order list,
// pattern lengths, speed and tempo, the length up to the demo's end at order
// 18 row 38, sound in every order, no peak above -1 dBFS) and as its measured
// report finds it (loudness, dynamics, variation between each scene's two
// orders, stereo width, spectral balance, a soft top octave, one section in
// another key, the parts of the mix and their aliasing, the closing chord
// struck and left to ring out before the end); every note's partials under
// 20 kHz, from the score and the synthesis; the report itself on a module
// whose answers are known; tests/data/timing.it against what the timeline
// needs from it, and both files against the generator's output, byte for
// byte.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "level.h"
#include "make_music.h"
#include "report.h"

namespace {

std::vector<uint8_t> read_file(const std::string& relative)
{
    std::ifstream in(std::string(DEMO_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

openmpt_module* load(const std::vector<uint8_t>& bytes)
{
    return openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr);
}

double db(double level) { return 20.0 * std::log10(level); }

TEST(music, layout_follows_the_timeline)
{
    openmpt_module* mod = load(read_file("data/music.it"));
    ASSERT_NE(mod, nullptr);
    ASSERT_GE(openmpt_module_get_num_orders(mod), 19);
    for (int order = 0; order <= 18; ++order)
        EXPECT_EQ(openmpt_module_get_pattern_num_rows(mod, openmpt_module_get_order_pattern(mod, order)), 64)
            << "order " << order;
    EXPECT_EQ(openmpt_module_get_current_speed(mod), 6);
    EXPECT_EQ(openmpt_module_get_current_tempo(mod), 125);
    const double end = openmpt_module_set_position_order_row(mod, 18, 38);
    EXPECT_GE(end, 140.0);
    EXPECT_LE(end, 155.0);
    openmpt_module_destroy(mod);
}

TEST(music, sounds_in_every_order_without_clipping)
{
    const module_level level = measure_module(read_file("data/music.it"));
    ASSERT_TRUE(level.loaded);
    EXPECT_LT(db(level.peak), -1.0);
    ASSERT_GE(level.order_rms.size(), 19u);
    for (int order = 0; order <= 18; ++order) EXPECT_GT(db(level.order_rms[order]), -30.0) << "order " << order;
}

double share_of(const music_report& r, const std::string& part, bool upper)
{
    for (const report_part& p : r.parts)
        if (p.name == part) return upper ? p.upper_share : p.share;
    return 0.0;
}

void check_loudness_and_dynamics(const music_report& r)
{
    EXPECT_LE(r.true_peak_db, -1.0);
    EXPECT_GE(r.integrated_lufs, -16.0);
    EXPECT_LE(r.integrated_lufs, -12.0);
    EXPECT_GE(r.loudness_range_lu, 6.5);
    EXPECT_GE(r.rms_spread_db, 8.0) << "a quiet opening and breakdowns against the loudest scenes";
}

void check_scenes_vary_their_second_order(const music_report& r)
{
    ASSERT_EQ(r.pair_difference.size(), 8u);
    for (int pair = 0; pair < 8; ++pair)
        EXPECT_GE(r.pair_difference[pair], 0.25) << "orders " << 2 * pair << " and " << 2 * pair + 1;
}

void check_mix_is_wide_balanced_and_bright_enough(const music_report& r)
{
    EXPECT_LE(r.correlation_above_200, 0.6);
    for (int b = 0; b < report_band_count; ++b)
        EXPECT_LE(std::fabs(r.band_deviation_db[b]), 4.0) << report_band_hz[b] << " Hz octave band";
    // kick, snare, bass, lead and pads each clearly present
    for (const char* part : {"kick", "snare", "bass", "lead", "pad"}) EXPECT_GE(share_of(r, part, false), 0.05) << part;
    // the arpeggio is heard or gone, not buried
    const double pluck = share_of(r, "pluck", false);
    EXPECT_TRUE(pluck == 0.0 || pluck >= 0.03) << "pluck share " << pluck;
    // tonal instruments, not only drums, carry the top
    double tonal_upper = 0;
    for (const char* part : {"lead", "pad", "pluck", "bell"}) tonal_upper += share_of(r, part, true);
    EXPECT_GE(tonal_upper, 0.25);
    // kick and bass stay in the centre
    for (const report_part& p : r.parts) {
        if (p.name != "kick" && p.name != "bass") continue;
        EXPECT_GT(p.centre_share, 0.99) << p.name;
    }
}

// The top octave sits where produced music has it: no constant hiss.
void check_soft_top(const music_report& r)
{
    EXPECT_LE(r.top_share_db, -22.0) << "11.3-22 kHz";
    EXPECT_LE(r.above_16k_share_db, -26.0) << "above 16 kHz";
    EXPECT_LE(r.centroid_median_hz, 4500.0);
}

// One scene pair stands apart by its harmony.
void check_another_key(const music_report& r)
{
    ASSERT_GE(r.pitched_events.size(), 16u);
    double best = 0;
    for (size_t pair = 0; pair < 8; ++pair) {
        const int pitched = r.pitched_events[2 * pair] + r.pitched_events[2 * pair + 1];
        const int outside = r.out_of_key_events[2 * pair] + r.out_of_key_events[2 * pair + 1];
        if (pitched > 0) best = std::max(best, double(outside) / pitched);
    }
    EXPECT_GE(best, 0.25) << "pitched note events outside A natural minor, the best scene pair";
}

// The closing chord is struck by row 8 and rings out on its own.
void check_ending_rings(const music_report& r)
{
    EXPECT_GE(r.end_strike_row, 0);
    EXPECT_LE(r.end_strike_row, 8) << "no note starts after the closing chord";
    EXPECT_EQ(r.end_cymbal_notes, 0);
    EXPECT_GT(r.end_strike_db, -25.0);
    EXPECT_LT(r.end_last_db, -60.0);
    EXPECT_LE(r.end_quiet_row, 37.0) << "under -60 dBFS by row 37";
    for (int w = 1; w < report_end_windows; ++w) {
        const double fall = r.end_window_db[w - 1] - r.end_window_db[w];
        EXPECT_GE(fall, 3.0) << "0.5 s window " << w;
        EXPECT_LE(fall, 15.0) << "0.5 s window " << w;
    }
    EXPECT_LE(r.end_window_db[report_end_windows - 1], r.end_window_db[0] - 30.0);
}

// No part's notes fold partials above Nyquist back down: what the 44.1 kHz
// rendering has and the one at four times the rate has not stays 40 dB
// under the part (folded partials put the old pad and pluck at -34 dB).
void check_no_aliasing(const music_report& r)
{
    int measured = 0;
    for (const report_part& p : r.parts) {
        if (!p.tonal || p.filtered) continue;
        ++measured;
        EXPECT_LE(p.aliasing_db, -40.0) << p.name;
    }
    EXPECT_GE(measured, 4) << "lead, pad, pluck and bell";
}

// The committed music as its listener hears it: one measured report (with
// the solo renderings of the parts and their renderings at four times the
// rate), computed once and held against every target.
TEST(music, committed_file_as_heard)
{
    const music_report r = measure_music(read_file("data/music.it"), true, true);
    ASSERT_TRUE(r.loaded);
    struct check {
        const char* name;
        void (*run)(const music_report&);
    };
    const check checks[] = {
        {"loudness and dynamics", check_loudness_and_dynamics},
        {"scenes vary their second order", check_scenes_vary_their_second_order},
        {"mix is wide, balanced and bright enough", check_mix_is_wide_balanced_and_bright_enough},
        {"soft top", check_soft_top},
        {"another key", check_another_key},
        {"ending rings", check_ending_rings},
        {"no aliasing", check_no_aliasing},
    };
    for (const check& c : checks) {
        SCOPED_TRACE(c.name);
        c.run(r);
    }
}

// Exactly, from the score and the synthesis: every note plays a tonal
// sample slowly enough that its highest partial stays under 20 kHz, and
// drums and effects are never played above their own pitch.
TEST(music, every_note_keeps_its_partials_under_20_khz)
{
    const synth_set sounds = synth_all_samples();
    const it_module m = compose_music(sounds);
    ASSERT_EQ(sounds.top_hz.size(), m.samples.size());
    int notes = 0, failures = 0;
    for (size_t order = 0; order < m.orders.size(); ++order) {
        const it_pattern& p = m.patterns[size_t(m.orders[order])];
        for (int row = 0; row < p.rows; ++row)
            for (int ch = 0; ch < p.channels; ++ch) {
                const it_cell& c = p.cells[size_t(row) * size_t(p.channels) + size_t(ch)];
                if (c.note < 0 || c.note > 119 || c.sample < 1) continue;
                const it_instrument& instrument = m.instruments.at(size_t(c.sample - 1));
                const int sample =
                    instrument.note_samples.empty() ? instrument.sample : instrument.note_samples[size_t(c.note)];
                const it_sample& s = m.samples.at(size_t(sample - 1));
                const double ratio = s.c5_speed * std::pow(2.0, (c.note - 60) / 12.0) / 44100.0;
                const double top = sounds.top_hz[size_t(sample - 1)];
                const bool ok = top > 0 ? top * ratio <= synth_top_limit_hz : ratio <= 1.0;
                ++notes;
                if (!ok && ++failures <= 10)
                    ADD_FAILURE() << "order " << order << " row " << row << " channel " << ch << ": " << s.name
                                  << " note " << c.note << " plays at " << ratio << " times its rate, top "
                                  << top * ratio << " Hz";
            }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(notes, 1000);
}

// The report on a module whose answers are known: 19 orders of 64 rows of
// 10 ms (speed 1, tempo 250), a looped 1 kHz tone held on channel 0. Order 0
// plays it at volume 64 and every later order at 16 (12 dB less); order 1
// repeats order 0's ten notes and adds ten of its own (silent ones); orders 2
// and 3 are the same up to row 41, and order 3 has a silent C# on row 50.
// The tone is the same on both sides, or a 1 kHz sine on the left and a
// 1.5 kHz one on the right.
it_module known_module(bool stereo_sides)
{
    it_module m;
    m.speed = 1;
    m.tempo = 250;
    it_sample s;
    s.name = "tone one";
    for (int i = 0; i < 4410; ++i) {
        s.pcm.push_back(int16_t(std::lround(16000 * std::sin(6.283185307179586 * 1000.0 * i / 44100))));
        if (stereo_sides)
            s.right.push_back(int16_t(std::lround(16000 * std::sin(6.283185307179586 * 1500.0 * i / 44100))));
    }
    s.loop = true;
    s.loop_end = 4410;
    m.samples = {s};
    for (int order = 0; order <= 18; ++order) {
        it_pattern p = make_pattern(64, 2);
        const int volume = order == 0 ? 64 : 16;
        for (int row = 0; row < 40; row += 4) cell_at(p, row, 0) = it_cell{60, 1, volume, 0, 0};
        if (order == 1)
            for (int row = 2; row < 40; row += 4) cell_at(p, row, 1) = it_cell{72, 1, 0, 0, 0};
        if (order == 3) cell_at(p, 50, 1) = it_cell{61, 1, 0, 0, 0};  // after row 41: not compared; out of key
        m.patterns.push_back(p);
        m.orders.push_back(order);
    }
    return m;
}

TEST(report, measures_what_is_known)
{
    for (bool sides : {false, true}) {
        SCOPED_TRACE(sides ? "different sides" : "the same on both sides");
        const std::vector<uint8_t> bytes = write_it(known_module(sides));
        const music_report r = measure_music(bytes, true, true);
        ASSERT_TRUE(r.loaded);
        const double sample_peak_db = db(measure_module(bytes).peak);
        EXPECT_NEAR(r.seconds, (18 * 64 + 38) * 0.01, 0.015);
        EXPECT_NEAR(r.rms_spread_db, 20 * std::log10(4.0), 0.3);
        ASSERT_EQ(r.pair_difference.size(), 8u);
        EXPECT_DOUBLE_EQ(r.pair_difference[0], 0.5);
        EXPECT_DOUBLE_EQ(r.pair_difference[1], 0.0);
        // the true peak is at least the sample peak; the loudness of a 1 kHz
        // tone on two channels is its RMS level + 3 dB, and 18 quiet orders
        // and one 12 dB louder average 2.5 dB above the quiet ones (no block
        // falls below the gates)
        EXPECT_GE(r.true_peak_db, sample_peak_db - 0.01);
        EXPECT_LT(r.true_peak_db, sample_peak_db + 0.2);
        EXPECT_NEAR(r.integrated_lufs, r.order_rms_db[1] + 3.01 + 10 * std::log10((16.0 + 18.0) / 19.0), 0.7);
        if (sides) {
            EXPECT_LT(std::fabs(r.correlation_above_200), 0.05);
        } else {
            EXPECT_GT(r.correlation_above_200, 0.99);
        }
        // the 1 kHz band holds the tone (and the 2 kHz band the 1.5 kHz side)
        for (int b = 0; b < report_band_count; ++b) {
            if (b == 3 || (sides && b == 4)) continue;
            EXPECT_LT(r.band_db[b], r.band_db[3] - 20) << report_band_hz[b] << " Hz";
        }
        ASSERT_EQ(r.parts.size(), 1u);
        EXPECT_EQ(r.parts[0].name, "tone");
        EXPECT_NEAR(r.parts[0].share, 1.0, 1e-6);
        EXPECT_NEAR(r.parts[0].centre_share, sides ? 0.5 : 1.0, 0.02);
        // a sine at its own rate: nothing folds, nothing in the top octave
        EXPECT_TRUE(r.parts[0].tonal);
        EXPECT_LT(r.parts[0].aliasing_db, -50.0);
        EXPECT_LT(r.top_share_db, -60.0);
        if (!sides) {
            // weighted by magnitude, the faint noise of 16-bit samples over the
            // whole band pulls the centroid a little above the tone
            EXPECT_NEAR(r.centroid_median_hz, 1000.0, 100.0);
        }
        // ten notes an order (twenty in order 1), one C# in order 3; the last
        // note of order 18 on row 36, and the tone never falls silent
        ASSERT_EQ(r.pitched_events.size(), 19u);
        EXPECT_EQ(r.pitched_events[0], 10);
        EXPECT_EQ(r.pitched_events[1], 20);
        EXPECT_EQ(r.out_of_key_events[3], 1);
        EXPECT_EQ(r.out_of_key_events[2], 0);
        EXPECT_EQ(r.end_strike_row, 36);
        EXPECT_EQ(r.end_cymbal_notes, 0);
        EXPECT_EQ(r.end_quiet_row, 64.0);
    }
}

TEST(timing_module, fits_the_timeline_in_under_30_seconds)
{
    openmpt_module* mod = load(read_file("tests/data/timing.it"));
    ASSERT_NE(mod, nullptr);
    ASSERT_GE(openmpt_module_get_num_orders(mod), 19);
    const double row_seconds = openmpt_module_get_current_speed(mod) * 2.5 / openmpt_module_get_current_tempo(mod);
    EXPECT_GE(row_seconds, 0.04);
    for (int order = 0; order <= 18; ++order) {
        const int rows = openmpt_module_get_pattern_num_rows(mod, openmpt_module_get_order_pattern(mod, order));
        int needed = 32;
        if (order % 2 == 1 && order <= 15) needed = 43;  // row 42 brings the veil in
        if (order == 18) needed = 39;                    // row 38 ends the demo
        EXPECT_GE(rows, needed) << "order " << order;
        EXPECT_LE(rows, 200) << "order " << order;
    }
    EXPECT_LT(openmpt_module_set_position_order_row(mod, 18, 38), 30.0);
    openmpt_module_destroy(mod);
}

// Played through, the ending module goes through row 0 of every order in
// turn and reaches order 18, row 38 after order 0's 8 s and 55 more rows.
TEST(ending_module, passes_every_order_and_ends_after_ten_seconds)
{
    openmpt_module* mod = load(read_file("tests/data/ending.it"));
    ASSERT_NE(mod, nullptr);
    std::vector<int> orders;
    std::vector<float> block(2 * 100);
    double seconds = 0.0, end_seconds = 0.0;
    while (openmpt_module_read_interleaved_float_stereo(mod, 10000, 100, block.data()) > 0 && seconds < 60.0) {
        seconds += 0.01;
        const int order = openmpt_module_get_current_order(mod);
        if (orders.empty() || orders.back() != order) orders.push_back(order);
        if (order == 18 && openmpt_module_get_current_row(mod) == 38) {
            end_seconds = seconds;
            break;
        }
    }
    std::vector<int> expected(19);
    for (int order = 0; order < 19; ++order) expected[order] = order;
    EXPECT_EQ(orders, expected);
    EXPECT_NEAR(end_seconds, 8.0 + 55 * 0.04, 0.02);
    EXPECT_NEAR(openmpt_module_set_position_order_row(mod, 18, 38), 10.2, 0.001);
    openmpt_module_destroy(mod);
}

TEST(generator, writes_the_committed_modules)
{
    struct file_case {
        const char* path;
        std::vector<uint8_t> (*generate)();
    };
    const file_case cases[] = {{"data/music.it", music_bytes},
                               {"tests/data/timing.it", timing_bytes},
                               {"tests/data/ending.it", end_module_bytes}};
    for (const file_case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::vector<uint8_t> committed = read_file(c.path);
        ASSERT_FALSE(committed.empty());
        EXPECT_TRUE(c.generate() == committed) << "regenerate with the targets music, timing_module and ending_module";
    }
}

}  // namespace
