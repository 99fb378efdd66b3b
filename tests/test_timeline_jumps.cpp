// The timeline on a module that jumps and loops, played through the audio
// layer's silent output in real time: the rows the layer reports heard are
// exactly those played, in play order, and tick, reading them, cuts to the
// scenes of the rows played only.
//
// The module (tests/support/jumping_module.h) plays 9.8 ms rows, about two
// per 20 ms tick, so most rows are only seen through the catch-up.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "driver/timeline.h"
#include "itwriter.h"
#include "jumping_module.h"
#include "platform/audio/audio.h"
#include "state/demo_state.h"
#include "state/music_handle.h"

namespace {

std::string jumping_module_file()
{
    std::string path = std::string(DEMO_BINARY_DIR) + "/test_timeline_jumps.it";
    EXPECT_TRUE(save_bytes(path, write_it(jumping_module())));
    return path;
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
    playing = audio_load_music(jumping_module_file().c_str());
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
    const std::vector<uint32_t> expected = jumping_module_rows();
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
    EXPECT_EQ(scenes, jumping_module_scenes());
    EXPECT_EQ(relaxed(demo_state.fade_mode), 1);  // the veil out of the cut to scene 4
}
