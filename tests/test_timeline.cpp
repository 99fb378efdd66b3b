// The timeline: events, clock resets, veil modes and the end, driven by a fake
// music position; then a real module decoded in 20 ms steps.
#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "driver/timeline.h"
#include "platform/process_end.h"
#include "state/demo_state.h"

namespace {

uint32_t fake_position;
uint32_t fake_source(uint32_t) { return fake_position; }

int caught_end = -1;
void catch_end(int status) { caught_end = status; }

struct Snapshot {
    int32_t scene_id, fade_mode;
    float scene_time, spin_time, greet_time, fade_time;
};

Snapshot snapshot()
{
    return {relaxed(demo_state.scene_id),  relaxed(demo_state.fade_mode),  relaxed(demo_state.scene_time),
            relaxed(demo_state.spin_time), relaxed(demo_state.greet_time), relaxed(demo_state.fade_time)};
}

void tick_at(uint32_t order, uint32_t row)
{
    fake_position = music_position(order, row);
    tick();
}

class Timeline : public ::testing::Test {
  protected:
    void SetUp() override
    {
        reset_demo_state();
        position_source = fake_source;
        timeline_end = catch_end;
        caught_end = -1;
    }
};

// Clocks advanced n times from 0 by the given step, the way tick does it.
float advanced(int n, double step)
{
    float value = 0.0f;
    for (int i = 0; i < n; ++i) value += step;
    return value;
}

}  // namespace

struct EventCase {
    uint32_t order, row;
    int32_t scene;      // expected scene_id after the tick
    int32_t fade_mode;  // expected fade_mode after the tick
    bool scene_reset, spin_reset, greet_reset, fade_reset;
};

// Every event of the timeline, in play order; each is reached after ten plain
// ticks, so a reset clock reads 0.1 (0.2) and a kept one reads its 11th step.
TEST_F(Timeline, EveryEventInPlayOrder)
{
    const EventCase cases[] = {
        {1, 42, 1, 2, false, false, false, true},  {2, 0, 2, 1, true, false, true, true},
        {3, 42, 2, 2, false, false, false, true},  {4, 0, 3, 1, true, false, true, true},
        {5, 42, 3, 2, false, false, false, true},  {6, 0, 4, 1, false, false, false, true},
        {7, 42, 4, 2, false, false, false, true},  {8, 0, 7, 1, false, false, false, true},
        {9, 42, 7, 2, false, false, false, true},  {10, 0, 6, 1, true, true, true, true},
        {11, 42, 6, 2, false, false, false, true}, {12, 0, 5, 1, true, false, false, true},
        {13, 42, 5, 2, false, false, false, true}, {14, 0, 9, 1, true, false, false, true},
        {15, 42, 9, 2, false, false, false, true}, {16, 0, 8, 1, true, false, false, true},
        {17, 0, 10, 1, true, true, true, false},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << c.order << " row " << c.row);
        for (int i = 0; i < 10; ++i) tick_at(c.order, c.row + 1);  // a row with no event
        const Snapshot before = snapshot();
        tick_at(c.order, c.row);
        const Snapshot after = snapshot();
        EXPECT_EQ(after.scene_id, c.scene);
        EXPECT_EQ(after.fade_mode, c.fade_mode);
        const auto expect_clock = [](float after_value, float before_value, bool reset, double step) {
            float kept = before_value;
            kept += step;
            EXPECT_FLOAT_EQ(after_value, reset ? static_cast<float>(step) : kept);
        };
        expect_clock(after.scene_time, before.scene_time, c.scene_reset, 0.1);
        expect_clock(after.spin_time, before.spin_time, c.spin_reset, 0.2);
        expect_clock(after.greet_time, before.greet_time, c.greet_reset, 0.1);
        expect_clock(after.fade_time, before.fade_time, c.fade_reset, 0.1);
    }
    EXPECT_EQ(caught_end, -1);
}

TEST_F(Timeline, EventRowRepeatsWhileThePositionStaysOnIt)
{
    for (int i = 0; i < 5; ++i) {
        tick_at(2, 0);
        EXPECT_EQ(relaxed(demo_state.scene_time), 0.1f) << "tick " << i;
        EXPECT_EQ(relaxed(demo_state.fade_time), 0.1f);
        EXPECT_EQ(relaxed(demo_state.scene_id), 2);
    }
    tick_at(2, 1);
    EXPECT_EQ(relaxed(demo_state.scene_time), advanced(2, 0.1));
    EXPECT_EQ(relaxed(demo_state.spin_time), advanced(6, 0.2));  // never reset here
}

TEST_F(Timeline, ScenesFourAndSevenKeepTheClockOfTheCutToThree)
{
    tick_at(4, 0);
    for (int i = 0; i < 99; ++i) tick_at(5, 1);
    tick_at(6, 0);
    EXPECT_EQ(relaxed(demo_state.scene_id), 4);
    EXPECT_EQ(relaxed(demo_state.scene_time), advanced(101, 0.1));
    for (int i = 0; i < 99; ++i) tick_at(7, 1);
    tick_at(8, 0);
    EXPECT_EQ(relaxed(demo_state.scene_id), 7);
    EXPECT_EQ(relaxed(demo_state.scene_time), advanced(201, 0.1));
}

TEST_F(Timeline, VeilAfterTheCutToTheFinaleKeepsFadingOut)
{
    tick_at(16, 0);
    for (int i = 0; i < 49; ++i) tick_at(16, 5);
    tick_at(17, 0);
    EXPECT_EQ(relaxed(demo_state.scene_id), 10);
    EXPECT_EQ(relaxed(demo_state.fade_mode), 1);
    EXPECT_EQ(relaxed(demo_state.fade_time), advanced(51, 0.1));
    EXPECT_EQ(relaxed(demo_state.scene_time), 0.1f);
    EXPECT_EQ(relaxed(demo_state.spin_time), 0.2f);
}

TEST_F(Timeline, PositionsWithoutEventsOnlyAdvanceTheClocks)
{
    const uint32_t positions[] = {music_position(0, 0),   music_position(0, 42),  music_position(1, 41),
                                  music_position(1, 43),  music_position(2, 1),   music_position(16, 42),
                                  music_position(17, 42), music_position(18, 37), music_position(18, 39),
                                  music_position(19, 0),  music_position(19, 38), music_position(0xFFFF, 0xFFFF)};
    for (uint32_t position : positions) {
        // Each as the first tick, so no event lies between it and a previous one.
        reset_demo_state();
        for (int n = 1; n <= 3; ++n) {
            fake_position = position;
            tick();
            const Snapshot s = snapshot();
            EXPECT_EQ(s.scene_id, 1);
            EXPECT_EQ(s.fade_mode, 0);
            EXPECT_EQ(s.scene_time, advanced(n, 0.1));
            EXPECT_EQ(s.spin_time, advanced(n, 0.2));
            EXPECT_EQ(s.greet_time, advanced(n, 0.1));
            EXPECT_EQ(s.fade_time, advanced(n, 0.1));
        }
    }
    EXPECT_EQ(caught_end, -1);
}

// A tick held up past an event's row (a busy machine, or the heard position
// jumping rows) still applies it: the cut is late, never lost.
TEST_F(Timeline, EventsPassedBetweenTwoTicksAreAppliedInPlayOrder)
{
    struct Jump {
        uint32_t from_order, from_row, to_order, to_row;
        int32_t scene, fade_mode;
        float scene_time;  // after the tick that jumps
        int end;           // caught end status, -1 for none
    };
    const Jump jumps[] = {
        {1, 41, 1, 44, 1, 2, advanced(2, 0.1), -1},    // the veil's row skipped
        {1, 63, 2, 1, 2, 1, 0.1f, -1},                 // the cut to scene 2 skipped
        {5, 40, 6, 3, 4, 1, advanced(2, 0.1), -1},     // veil, then a cut that keeps the clock
        {9, 0, 12, 0, 5, 1, 0.1f, -1},                 // several events at once, the last on the row
        {17, 10, 18, 20, 1, 0, advanced(2, 0.1), -1},  // nothing between them
        {18, 37, 18, 40, 10, 1, advanced(1, 0.1), 1},  // the end's row skipped
        {2, 5, 1, 50, 1, 0, advanced(2, 0.1), -1},     // backwards: nothing applied
    };
    for (const Jump& j : jumps) {
        SCOPED_TRACE(testing::Message() << j.from_order << "/" << j.from_row << " to " << j.to_order << "/"
                                        << j.to_row);
        reset_demo_state();
        caught_end = -1;
        tick_at(j.from_order, j.from_row);
        tick_at(j.to_order, j.to_row);
        EXPECT_EQ(caught_end, j.end);
        if (j.end != -1) continue;
        EXPECT_EQ(relaxed(demo_state.scene_id), j.scene);
        EXPECT_EQ(relaxed(demo_state.fade_mode), j.fade_mode);
        EXPECT_EQ(relaxed(demo_state.scene_time), j.scene_time);
    }
}

TEST_F(Timeline, TheEndStopsTheClocks)
{
    tick_at(18, 37);
    const Snapshot before = snapshot();
    tick_at(18, 38);
    EXPECT_EQ(caught_end, 1);
    EXPECT_EQ(snapshot().scene_time, before.scene_time);
}

TEST(TimelineDeath, EndOfTheTimelineExitsWithStatusOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    reset_demo_state();
    position_source = fake_source;
    timeline_end = end_process;
    fake_position = music_position(18, 38);
    EXPECT_EXIT(tick(), ::testing::ExitedWithCode(1), "");
}

TEST(TimelineClocks, GrowWithoutBound)
{
    reset_demo_state();
    position_source = fake_source;
    fake_position = music_position(0, 0);
    for (int i = 0; i < 200000; ++i) tick();  // over an hour of ticks
    EXPECT_GT(relaxed(demo_state.scene_time), 19000.0f);
    EXPECT_GT(relaxed(demo_state.spin_time), 38000.0f);
}

// The fast timing module, decoded in 20 ms steps (882 frames at 44.1 kHz), with
// each tick reading the position of the music decoded so far.
namespace {
openmpt_module* replay_module;
uint32_t replay_source(uint32_t)
{
    return music_position(openmpt_module_get_current_order(replay_module),
                          openmpt_module_get_current_row(replay_module));
}
}  // namespace

TEST_F(Timeline, ReplayOfTheTimingModuleCutsInOrderAndEndsAtItsPosition)
{
    const std::string path = std::string(DEMO_SOURCE_DIR) + "/tests/data/timing.it";
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    replay_module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr, nullptr,
                                                       nullptr, nullptr, nullptr);
    ASSERT_NE(replay_module, nullptr);
    position_source = replay_source;

    std::vector<int32_t> scenes{relaxed(demo_state.scene_id)};
    std::vector<float> buffer(882 * 2);
    double seconds = 0.0;
    double end_seconds = -1.0;
    for (int step = 0; step < 30 * 50 && caught_end < 0; ++step) {
        if (openmpt_module_read_interleaved_float_stereo(replay_module, 44100, 882, buffer.data()) == 0) break;
        seconds += 0.02;
        tick();
        if (relaxed(demo_state.scene_id) != scenes.back()) scenes.push_back(relaxed(demo_state.scene_id));
        if (caught_end >= 0) end_seconds = seconds;
    }
    EXPECT_EQ(scenes, (std::vector<int32_t>{1, 2, 3, 4, 7, 6, 5, 9, 8, 10}));
    ASSERT_EQ(caught_end, 1);

    // The end falls within a tick of the time the module reaches order 18, row 38.
    openmpt_module_set_position_order_row(replay_module, 18, 38);
    const double end_position = openmpt_module_get_position_seconds(replay_module);
    EXPECT_NEAR(end_seconds, end_position, 0.021 + 0.001);
    openmpt_module_destroy(replay_module);
}
