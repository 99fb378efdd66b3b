// The committed modules: data/music.it as libopenmpt plays it (order list,
// pattern lengths, speed and tempo, the length up to the demo's end at order
// 18 row 38, sound in every order, no peak above -1 dBFS) and as its measured
// report finds it (loudness, dynamics, variation between each scene's two
// orders, stereo width, spectral balance, the parts of the mix, the closing
// chord heard and faded before the end); the report itself on a module whose
// answers are known; tests/data/timing.it against what the timeline needs
// from it, and both files against the generator's output, byte for byte.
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

// The measured report of the committed music, made once per test program
// (ctest runs each test in a program of its own); the solo renderings of the
// parts only where they are needed.
const music_report& committed_report(bool with_parts)
{
    if (with_parts) {
        static const music_report full = measure_music(read_file("data/music.it"), true);
        return full;
    }
    static const music_report plain = measure_music(read_file("data/music.it"), false);
    return plain;
}

double share_of(const music_report& r, const std::string& part, bool upper)
{
    for (const report_part& p : r.parts)
        if (p.name == part) return upper ? p.upper_share : p.share;
    return 0.0;
}

TEST(music, loudness_and_dynamics_as_produced)
{
    const music_report& r = committed_report(false);
    ASSERT_TRUE(r.loaded);
    EXPECT_LE(r.true_peak_db, -1.0);
    EXPECT_GE(r.integrated_lufs, -16.0);
    EXPECT_LE(r.integrated_lufs, -12.0);
    EXPECT_GE(r.loudness_range_lu, 6.0);
    EXPECT_GE(r.rms_spread_db, 8.0) << "a quiet opening and breakdowns against the loudest scenes";
    // the closing chord is heard, and gone before the demo ends at row 38
    EXPECT_GT(r.end_strike_db, -25.0);
    EXPECT_LT(r.end_last_db, -60.0);
}

TEST(music, scenes_vary_their_second_order)
{
    const music_report& r = committed_report(false);
    ASSERT_EQ(r.pair_difference.size(), 8u);
    for (int pair = 0; pair < 8; ++pair)
        EXPECT_GE(r.pair_difference[pair], 0.25) << "orders " << 2 * pair << " and " << 2 * pair + 1;
}

TEST(music, mix_is_wide_balanced_and_bright_enough)
{
    const music_report& r = committed_report(true);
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

// The report on a module whose answers are known: 19 orders of 64 rows of
// 10 ms (speed 1, tempo 250), a looped 1 kHz tone held on channel 0. Order 0
// plays it at volume 64 and every later order at 16 (12 dB less); order 1
// repeats order 0's ten notes and adds ten of its own (silent ones); orders 2
// and 3 are the same up to row 41. The tone is the same on both sides, or a 1 kHz sine on the left and a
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
        if (order == 3) cell_at(p, 50, 1) = it_cell{72, 1, 0, 0, 0};  // after row 41: not counted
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
        const music_report r = measure_music(bytes, true);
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

TEST(generator, writes_the_committed_modules)
{
    struct file_case {
        const char* path;
        std::vector<uint8_t> (*generate)();
    };
    const file_case cases[] = {{"data/music.it", music_bytes}, {"tests/data/timing.it", timing_bytes}};
    for (const file_case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::vector<uint8_t> committed = read_file(c.path);
        ASSERT_FALSE(committed.empty());
        EXPECT_TRUE(c.generate() == committed) << "regenerate with the targets music and timing_module";
    }
}

}  // namespace
