// The audio layer.
//
// Loading: files that are missing, empty, cut short, random or of another
// kind give handle 0; a whole module gives a handle. Position: handle 0 and
// unknown handles report a value matching no event, a loaded module that is
// not playing reports order 0 row 0, and a playing one (through the silent
// output, as on a machine without a sound card) reaches each order start when
// libopenmpt says it should, in real time, a buffer behind the decoding.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"

namespace {

const std::string source_dir = DEMO_SOURCE_DIR;
const std::string timing_module = source_dir + "/tests/data/timing.it";

std::vector<char> read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string write_temp(const std::string& name, const std::vector<char>& bytes)
{
    std::string path = std::string(DEMO_BINARY_DIR) + "/test_audio_" + name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

std::vector<char> head(const std::vector<char>& bytes, size_t length)
{
    return std::vector<char>(bytes.begin(), bytes.begin() + std::streamsize(length));
}

// The silent output, as on this machine, whatever device a test host may have.
void open_silent_output()
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio_open_output(44100);
    ASSERT_STREQ(audio_driver(), "dummy");
}

TEST(audio_load, broken_files_give_handle_zero_and_a_whole_module_a_handle)
{
    const std::vector<char> module = read_file(timing_module);
    ASSERT_GT(module.size(), 1000u);
    std::vector<char> noise(module.size());
    std::mt19937 random(7);
    for (char& c : noise) c = char(random());
    std::vector<char> noise_with_magic = noise;
    std::copy(module.begin(), module.begin() + 4, noise_with_magic.begin());

    struct Case {
        const char* name;
        std::string path;
        bool loads;
    };
    const Case cases[] = {
        {"missing file", source_dir + "/tests/data/no_such_module.it", false},
        {"directory", source_dir + "/tests/data", false},
        {"empty file", write_temp("empty.it", {}), false},
        {"first 100 bytes", write_temp("cut100.it", head(module, 100)), false},
        {"first half", write_temp("half.it", head(module, module.size() / 2)), false},
        {"all but the last byte", write_temp("cut1.it", head(module, module.size() - 1)), false},
        {"random bytes", write_temp("noise.it", noise), false},
        {"random bytes after IMPM", write_temp("noise_magic.it", noise_with_magic), false},
        {"a PNG renamed", write_temp("picture.it", read_file(source_dir + "/data/imgz/blob.png")), false},
        {"the whole timing module", timing_module, true},
        {"the whole music", source_dir + "/data/music.it", true},
    };
    for (const Case& c : cases) {
        const uint32_t handle = audio_load_music(c.path.c_str());
        EXPECT_EQ(handle != 0, c.loads) << c.name;
    }
}

TEST(audio_load, cut_short_check_walks_every_part_of_the_file)
{
    const std::vector<char> module = read_file(source_dir + "/data/music.it");
    ASSERT_GT(module.size(), 100000u);
    const auto bytes = reinterpret_cast<const unsigned char*>(module.data());
    EXPECT_FALSE(audio_file_cut_short(bytes, module.size()));
    for (int percent = 1; percent < 100; percent += 7)
        EXPECT_TRUE(audio_file_cut_short(bytes, module.size() * size_t(percent) / 100)) << percent << "%";
    const unsigned char not_it[] = "Extended Module: whatever follows";
    EXPECT_FALSE(audio_file_cut_short(not_it, sizeof not_it));
}

TEST(audio_position, handles_that_are_not_playing)
{
    open_silent_output();
    const uint32_t loaded = audio_load_music(timing_module.c_str());
    ASSERT_NE(loaded, 0u);
    EXPECT_EQ(audio_position(0), audio_no_position);
    EXPECT_EQ(audio_position(loaded + 1000), audio_no_position);
    EXPECT_EQ(audio_position(loaded), 0u);  // order 0, row 0 until it plays
    audio_start();
    audio_play(0, 0, 0);  // nothing to play: no effect
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(audio_position(loaded), 0u);
    EXPECT_EQ(audio_position(0), audio_no_position);
}

// Plays the timing module through the silent output and notes when each row
// of its first orders is first reported heard (the first poll at or past it)
// and when each order start is first decoded, against libopenmpt's own time
// of that row. A poll delayed by a busy machine makes a row late, never
// early: the checks rest on medians over many rows.
TEST(audio_position, follows_the_music_in_real_time_a_buffer_behind_the_decoding)
{
    open_silent_output();
    const uint32_t handle = audio_load_music(timing_module.c_str());
    ASSERT_NE(handle, 0u);
    std::vector<char> bytes = read_file(timing_module);
    openmpt_module* reference = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr,
                                                                   nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(reference, nullptr);

    // Every row of orders 0 to 3, in play order, with its time.
    constexpr uint32_t orders = 4;
    struct Row {
        uint32_t key;  // order << 16 | row: compares in play order
        double expected, heard = -1;
    };
    std::vector<Row> rows;
    double decoded[orders];
    for (uint32_t order = 0; order < orders; ++order) {
        decoded[order] = -1;
        const int count =
            openmpt_module_get_pattern_num_rows(reference, openmpt_module_get_order_pattern(reference, int(order)));
        for (int row = 0; row < count; ++row)
            rows.push_back(
                {order << 16 | uint32_t(row), openmpt_module_set_position_order_row(reference, int(order), row)});
    }
    openmpt_module_destroy(reference);
    ASSERT_GT(rows.size(), 100u);

    using clock = std::chrono::steady_clock;
    audio_start();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const clock::time_point start = clock::now();
    audio_play(handle, 0, 0);
    uint32_t previous = 0;
    bool in_order = true;
    size_t next_row = 0;
    while (next_row < rows.size()) {
        const uint32_t now_heard = audio_position(handle);
        const uint32_t now_decoded = audio_decoded_position(handle);
        const double t = std::chrono::duration<double>(clock::now() - start).count();
        ASSERT_LT(t, rows.back().expected + 2.0) << "the last row of order " << orders - 1 << " never heard";
        const uint32_t key = (now_heard & 0xFFFF) << 16 | now_heard >> 16;
        // Positions only move forward.
        if (key < previous) in_order = false;
        previous = key;
        while (next_row < rows.size() && rows[next_row].key <= key) rows[next_row++].heard = t;
        for (uint32_t order = 0; order < orders && order <= (now_decoded & 0xFFFF); ++order)
            if (decoded[order] < 0) decoded[order] = t;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_TRUE(in_order) << "the heard position went backwards";

    // Heard when due: the median row is heard within 5 ms before and 40 ms
    // after its time (the polling and the scheduler add to it).
    std::vector<double> late;
    for (const Row& row : rows)
        if (row.key >> 16 >= 1) late.push_back(row.heard - row.expected);  // order 0 starts with the play call
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double lateness = median(late);
    EXPECT_GT(lateness, -0.005);
    EXPECT_LT(lateness, 0.040);
    // Real-time speed: the lateness of the first and of the last third of
    // the rows differ by less than half a percent of the time between them.
    const size_t third = late.size() / 3;
    const double early_late = median({late.begin(), late.begin() + long(third)});
    const double final_late = median({late.end() - long(third), late.end()});
    const double span = rows.back().expected - rows[rows.size() - late.size()].expected;
    std::printf("median lateness %.1f ms; first third %.1f ms, last third %.1f ms, %.2f s apart\n", 1000 * lateness,
                1000 * early_late, 1000 * final_late, span);
    EXPECT_NEAR((final_late - early_late) / span, 0.0, 0.005) << "drift over " << span << " s";

    const double buffer = audio_buffer_frames() / 44100.0;
    for (uint32_t order = 1; order < orders; ++order) {
        SCOPED_TRACE("order " + std::to_string(order));
        // Decoded first; heard at most two buffers later (the row starts
        // somewhere inside a buffer that waits behind another).
        double heard = -1;
        for (const Row& row : rows)
            if (row.key == order << 16) heard = row.heard;
        EXPECT_GE(heard - decoded[order], 0.0);
        EXPECT_LE(heard - decoded[order], 2.0 * buffer + 0.010);
    }

    // The frame heard is one buffer behind what had been handed over at the
    // output's last call, plus the time since: between one and two buffers
    // behind what has been handed over now (a little more when the output
    // runs between the two reads).
    const int64_t frames = audio_buffer_frames();
    int64_t least = INT64_MAX, most = 0;
    for (int i = 0; i < 300; ++i) {
        const int64_t heard_frame = int64_t(audio_heard_frame());
        const int64_t behind = int64_t(audio_rendered_frames()) - heard_frame;
        least = std::min(least, behind);
        most = std::max(most, behind);
        std::this_thread::sleep_for(std::chrono::microseconds(1700));
    }
    EXPECT_GE(least, frames - 64);
    EXPECT_LE(most, 3 * frames);
    EXPECT_GT(most - least, frames / 2);  // the heard frame moves between the output's calls
}

}  // namespace
