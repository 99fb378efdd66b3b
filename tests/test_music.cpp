// The committed modules: data/music.it as libopenmpt plays it (order list,
// pattern lengths, speed and tempo, the length up to the demo's end at order
// 18 row 38, sound in every order, a steady loudness, no peak above -1 dBFS),
// tests/data/timing.it against what the timeline needs from it, and both
// files against the generator's output, byte for byte.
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
    double loudest = -200, quietest = 0;
    for (int order = 0; order <= 18; ++order) {
        const double rms = db(level.order_rms[order]);
        EXPECT_GT(rms, -30.0) << "order " << order;
        loudest = std::max(loudest, rms);
        quietest = std::min(quietest, rms);
    }
    // a steady loudness: no section far quieter or louder than another
    EXPECT_LT(loudest - quietest, 6.0);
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
