// The timeline on a module that jumps and loops, played through the audio
// layer's silent output in real time: the rows the layer reports heard are
// exactly those played, in play order, and tick, reading them, cuts to the
// scenes of the rows played only.
//
// The module (written here with the module writer) plays 9.8 ms rows, about
// two per 20 ms tick, so most rows are only seen through the catch-up:
//   order 0, row 0: C00, on to order 1;
//   order 1, row 10: C05, past the veil (1, 42) and the cut (2, 0) to (2, 5);
//   order 2, row 12: B04, past the veil (3, 42) to the cut to scene 3 (4, 0);
//   order 4, row 1: C28, to (5, 40);
//   order 5, rows 40 to 44 looped twice (SB0, SB1), the veil (5, 42) in both;
//   order 5, row 45: C00, to the cut to scene 4 (6, 0);
//   order 6, row 1: B12 and C26, to the end of the timeline (18, 38).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "driver/timeline.h"
#include "itwriter.h"
#include "platform/audio.h"
#include "state/demo_state.h"
#include "state/music_handle.h"

namespace {

enum { effect_b = 2, effect_c = 3, effect_s = 19 };

void put_effect(it_pattern& pattern, int row, int channel, int effect, int param)
{
    cell_at(pattern, row, channel).effect = effect;
    cell_at(pattern, row, channel).param = param;
}

std::string jumping_module()
{
    it_module module;
    module.speed = 1;
    module.tempo = 255;
    it_sample tone;
    tone.name = "tone";
    for (int i = 0; i < 400; ++i) tone.pcm.push_back(int16_t(i % 40 < 20 ? 4000 : -4000));
    tone.loop = true;
    tone.loop_end = 400;
    module.samples.push_back(tone);
    for (int order = 0; order <= 18; ++order) {
        it_pattern pattern = make_pattern(64, 2);
        cell_at(pattern, 0, 0).note = 60;
        cell_at(pattern, 0, 0).sample = 1;
        module.patterns.push_back(pattern);
        module.orders.push_back(order);
    }
    put_effect(module.patterns[0], 0, 1, effect_c, 0);
    put_effect(module.patterns[1], 10, 1, effect_c, 5);
    put_effect(module.patterns[2], 12, 1, effect_b, 4);
    put_effect(module.patterns[4], 1, 1, effect_c, 40);
    put_effect(module.patterns[5], 40, 1, effect_s, 0xB0);
    put_effect(module.patterns[5], 44, 1, effect_s, 0xB1);
    put_effect(module.patterns[5], 45, 1, effect_c, 0);
    put_effect(module.patterns[6], 1, 0, effect_b, 18);
    put_effect(module.patterns[6], 1, 1, effect_c, 38);
    std::string path = std::string(DEMO_BINARY_DIR) + "/test_timeline_jumps.it";
    EXPECT_TRUE(save_bytes(path, write_it(module)));
    return path;
}

// The rows the module plays, worked out from its effects above.
std::vector<uint32_t> rows_expected()
{
    std::vector<uint32_t> rows;
    const auto play = [&rows](uint32_t order, uint32_t first, uint32_t last) {
        for (uint32_t row = first; row <= last; ++row) rows.push_back(music_position(order, row));
    };
    play(0, 0, 0);
    play(1, 0, 10);
    play(2, 5, 12);
    play(4, 0, 1);
    play(5, 40, 44);
    play(5, 40, 45);
    play(6, 0, 1);
    play(18, 38, 63);
    return rows;
}

int caught_end = -1;
void catch_end(int status) { caught_end = status; }

uint32_t playing = 0;    // the handle of the last play in this process
uint64_t rows_read = 0;  // where the tests' own reader of the marks stopped

// Plays the module from its start. The audio layer (one output, one ring of
// position marks for the whole process) and tick's reader of the ring live
// on from test to test.
uint32_t start_playing()
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio_open_output(44100);
    playing = audio_load_music(jumping_module().c_str());
    audio_start();
    audio_play(playing, 0, 0);
    return playing;
}

// Waits until the play is over and every mark it left has been read, by
// tick's reader and by the tests' own, so that the next play in this process
// starts from a ring with nothing unread: without it a reader starting after
// another test's play would first read that play's rows. A play lasts about
// 0.9 s; the wait gives up after 10 s.
void finish_playing()
{
    if (playing == 0) return;
    uint32_t rows[rows_per_tick];
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int quiet = 0;
    while (quiet < 15 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const size_t read = rows_played_source(playing, rows, rows_per_tick) +
            audio_rows_heard(playing, rows_read, rows, rows_per_tick);
        quiet = read == 0 ? quiet + 1 : 0;
    }
}

class TimelineJumps : public ::testing::Test {
  protected:
    void SetUp() override
    {
        reset_timeline();
        caught_end = -1;
    }
    void TearDown() override { finish_playing(); }
};

}  // namespace

TEST_F(TimelineJumps, RowsHeardAreTheRowsPlayedInPlayOrder)
{
    const uint32_t handle = start_playing();
    ASSERT_NE(handle, 0u);
    const std::vector<uint32_t> expected = rows_expected();
    std::vector<uint32_t> heard;
    uint32_t rows[rows_per_tick];
    // The module lasts about 0.9 s; the marks wait in the ring for a late reader.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (heard.size() < expected.size() && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const size_t count = audio_rows_heard(handle, rows_read, rows, rows_per_tick);
        heard.insert(heard.end(), rows, rows + count);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(audio_rows_heard(handle, rows_read, rows, rows_per_tick), 0u) << "nothing after the module's end";
    ASSERT_EQ(heard.size(), expected.size());
    for (size_t i = 0; i < heard.size(); ++i)
        EXPECT_EQ(heard[i], expected[i]) << "row " << i << ": heard order " << position_order(heard[i]) << " row "
                                         << position_row(heard[i]) << ", played order " << position_order(expected[i])
                                         << " row " << position_row(expected[i]);
}

TEST_F(TimelineJumps, TickCutsToTheScenesOfTheRowsPlayedOnly)
{
    music_handle = start_playing();
    ASSERT_NE(music_handle, 0u);
    timeline_end = catch_end;
    std::vector<int32_t> scenes{relaxed(demo_state.scene_id)};
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (caught_end < 0 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        tick();
        if (relaxed(demo_state.scene_id) != scenes.back()) scenes.push_back(relaxed(demo_state.scene_id));
    }
    EXPECT_EQ(caught_end, 1);
    // Never scene 2: its cut (2, 0) is jumped over.
    EXPECT_EQ(scenes, (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(relaxed(demo_state.fade_mode), 1);  // the veil out of the cut to scene 4
}
