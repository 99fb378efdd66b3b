// The timeline: events, clock resets, veil modes and the end, driven by a fake
// music position; then a real module decoded in 20 ms steps.
#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "driver/timeline.h"
#include "platform/process/process_end.h"
#include "state/demo_state.h"

namespace {

// The rows the fake music entered since the last tick, in play order.
std::vector<uint32_t> entered;
size_t fake_rows(uint32_t, uint32_t* positions, size_t capacity)
{
    const size_t count = std::min(entered.size(), capacity);
    std::copy(entered.end() - std::ptrdiff_t(count), entered.end(), positions);
    entered.clear();
    return count;
}

int caught_end = -1;
void catch_end(int status) { caught_end = status; }

struct Row {
    uint32_t order, row;
};

// One tick after the music played `rows` in this order (none: it stayed on
// its row).
void tick_over(std::initializer_list<Row> rows)
{
    for (const Row& r : rows) entered.push_back(music_position(r.order, r.row));
    tick();
}

void tick_at(uint32_t order, uint32_t row) { tick_over({{order, row}}); }
void tick_staying() { tick_over({}); }

class Timeline : public ::testing::Test {
  protected:
    void SetUp() override
    {
        reset_timeline();
        entered.clear();
        rows_played_source = fake_rows;
        timeline_end = catch_end;
        caught_end = -1;
    }
};

// A clock that should read about `value` after the ticks since its reset:
// float sums of 0.1 drift by far less than the 1e-4 allowed, and a clock
// reset or kept in error is off by a whole step or more.
void expect_clock(float clock, double value, const char* name) { EXPECT_NEAR(clock, value, 1e-4) << name; }

struct EventCase {
    uint32_t order, row;
    int32_t scene;      // expected scene_id after the tick
    int32_t fade_mode;  // expected fade_mode after the tick
    bool scene_reset, spin_reset, greet_reset, fade_reset;
};

// Every event of the timeline, in play order.
const EventCase event_cases[] = {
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

// Walks the events in play order. Before each, the music enters the row just
// after it (no event there) and stays ten ticks, so every clock is at least
// 1.0 and a reset shows. Then `reach` brings the music onto the event's row
// in one tick; each clock must read 0.1 (0.2) after a reset, one step more
// than before otherwise.
void walk_events(void (*reach)(const EventCase&))
{
    for (const EventCase& c : event_cases) {
        SCOPED_TRACE(testing::Message() << "order " << c.order << " row " << c.row);
        tick_at(c.order, c.row + 1);
        for (int i = 0; i < 9; ++i) tick_staying();
        const float scene = relaxed(demo_state.scene_time), spin = relaxed(demo_state.spin_time),
                    greet = relaxed(demo_state.greet_time), fade = relaxed(demo_state.fade_time);
        reach(c);
        EXPECT_EQ(relaxed(demo_state.scene_id), c.scene);
        EXPECT_EQ(relaxed(demo_state.fade_mode), c.fade_mode);
        expect_clock(relaxed(demo_state.scene_time), c.scene_reset ? 0.1 : scene + 0.1, "scene_time");
        expect_clock(relaxed(demo_state.spin_time), c.spin_reset ? 0.2 : spin + 0.2, "spin_time");
        expect_clock(relaxed(demo_state.greet_time), c.greet_reset ? 0.1 : greet + 0.1, "greet_time");
        expect_clock(relaxed(demo_state.fade_time), c.fade_reset ? 0.1 : fade + 0.1, "fade_time");
    }
    EXPECT_EQ(caught_end, -1);
}

}  // namespace

// The tick that finds the music on an event's row applies it.
TEST_F(Timeline, EventOnTheRowHeardAtTheTick)
{
    walk_events([](const EventCase& c) { tick_at(c.order, c.row); });
}

// The tick after the music played an event's row and left it applies it late.
TEST_F(Timeline, EventOnARowPlayedBetweenTwoTicks)
{
    walk_events([](const EventCase& c) { tick_over({{c.order, c.row}, {c.order, c.row + 1}}); });
}

TEST_F(Timeline, EventRowRepeatsWhileThePositionStaysOnIt)
{
    tick_at(2, 0);
    for (int i = 0; i < 5; ++i) {
        if (i > 0) tick_staying();
        EXPECT_EQ(relaxed(demo_state.scene_time), 0.1f) << "tick " << i;
        EXPECT_EQ(relaxed(demo_state.fade_time), 0.1f);
        EXPECT_EQ(relaxed(demo_state.scene_id), 2);
    }
    tick_at(2, 1);
    EXPECT_FLOAT_EQ(relaxed(demo_state.scene_time), 0.2f);
    EXPECT_FLOAT_EQ(relaxed(demo_state.spin_time), 1.2f);  // never reset here
}

TEST_F(Timeline, ScenesFourAndSevenKeepTheClockOfTheCutToThree)
{
    tick_at(4, 0);
    tick_at(5, 1);
    for (int i = 0; i < 98; ++i) tick_staying();
    tick_at(6, 0);
    EXPECT_EQ(relaxed(demo_state.scene_id), 4);
    expect_clock(relaxed(demo_state.scene_time), 10.1, "scene_time");
    tick_at(7, 1);
    for (int i = 0; i < 98; ++i) tick_staying();
    tick_at(8, 0);
    EXPECT_EQ(relaxed(demo_state.scene_id), 7);
    expect_clock(relaxed(demo_state.scene_time), 20.1, "scene_time");
}

TEST_F(Timeline, VeilAfterTheCutToTheFinaleKeepsFadingOut)
{
    tick_at(16, 0);
    tick_at(16, 5);
    for (int i = 0; i < 48; ++i) tick_staying();
    tick_at(17, 0);
    EXPECT_EQ(relaxed(demo_state.scene_id), 10);
    EXPECT_EQ(relaxed(demo_state.fade_mode), 1);
    expect_clock(relaxed(demo_state.fade_time), 5.1, "fade_time");
    EXPECT_EQ(relaxed(demo_state.scene_time), 0.1f);
    EXPECT_EQ(relaxed(demo_state.spin_time), 0.2f);
}

TEST_F(Timeline, PositionsWithoutEventsOnlyAdvanceTheClocks)
{
    const Row rows[] = {{0, 0},   {0, 42},  {1, 41},  {1, 43}, {2, 1},   {16, 42},
                        {17, 42}, {18, 37}, {18, 39}, {19, 0}, {19, 38}, {0xFFFF, 0xFFFF}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "order " << r.order << " row " << r.row);
        reset_timeline();
        tick_at(r.order, r.row);
        tick_staying();
        tick_at(r.order, r.row);  // entered again, as a loop would
        EXPECT_EQ(relaxed(demo_state.scene_id), 1);
        EXPECT_EQ(relaxed(demo_state.fade_mode), 0);
        expect_clock(relaxed(demo_state.scene_time), 0.3, "scene_time");
        expect_clock(relaxed(demo_state.spin_time), 0.6, "spin_time");
        expect_clock(relaxed(demo_state.greet_time), 0.3, "greet_time");
        expect_clock(relaxed(demo_state.fade_time), 0.3, "fade_time");
    }
    EXPECT_EQ(caught_end, -1);
}

// Several rows between two ticks, as a busy machine or a fast module gives:
// the events of exactly the rows played fire, in the order played, whether
// the music went straight on, jumped past a row (Bxx, Cxx) or went back.
TEST_F(Timeline, RowsPlayedBetweenTwoTicksFireTheirEventsInPlayOrder)
{
    struct Case {
        const char* what;
        std::vector<Row> rows;  // played in one tick, after a tick on (0, 10)
        int32_t scene, fade_mode;
        double scene_time, fade_time;  // after that tick
        int end;                       // caught end status, -1 for none
    };
    const Case cases[] = {
        {"the veil's row played", {{1, 41}, {1, 42}, {1, 43}}, 1, 2, 0.2, 0.1, -1},
        {"the veil's row jumped over", {{1, 41}, {1, 43}}, 1, 0, 0.2, 0.2, -1},
        {"a break past the veil and the cut", {{1, 30}, {2, 5}}, 1, 0, 0.2, 0.2, -1},
        {"a break onto the cut", {{1, 30}, {2, 0}, {2, 1}}, 2, 1, 0.1, 0.1, -1},
        {"veil, then a cut keeping the clock", {{5, 42}, {5, 63}, {6, 0}, {6, 1}}, 4, 1, 0.2, 0.1, -1},
        {"cut, then back before it", {{2, 0}, {1, 63}}, 2, 1, 0.1, 0.1, -1},
        {"several cuts, the last scene wins", {{9, 42}, {10, 0}, {11, 42}, {12, 0}}, 5, 1, 0.1, 0.1, -1},
        {"the end's row played", {{18, 37}, {18, 38}, {18, 39}}, 0, 0, 0, 0, 1},
        {"the end's row jumped over", {{18, 37}, {18, 39}}, 1, 0, 0.2, 0.2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_timeline();
        caught_end = -1;
        tick_at(0, 10);
        for (const Row& r : c.rows) entered.push_back(music_position(r.order, r.row));
        tick();
        EXPECT_EQ(caught_end, c.end);
        if (c.end != -1) continue;
        EXPECT_EQ(relaxed(demo_state.scene_id), c.scene);
        EXPECT_EQ(relaxed(demo_state.fade_mode), c.fade_mode);
        expect_clock(relaxed(demo_state.scene_time), c.scene_time, "scene_time");
        expect_clock(relaxed(demo_state.fade_time), c.fade_time, "fade_time");
    }
}

// A loop that plays the cut's row again restarts the scene and its veil.
TEST_F(Timeline, RowPlayedAgainFiresAgain)
{
    tick_at(2, 0);
    for (int row = 1; row <= 20; ++row) tick_at(2, row);
    EXPECT_GT(relaxed(demo_state.scene_time), 2.0f);
    tick_over({{2, 21}, {2, 0}, {2, 1}});
    EXPECT_EQ(relaxed(demo_state.scene_id), 2);
    EXPECT_EQ(relaxed(demo_state.scene_time), 0.1f);
    EXPECT_EQ(relaxed(demo_state.fade_time), 0.1f);
}

TEST_F(Timeline, TheEndStopsTheClocks)
{
    tick_at(18, 37);
    tick_at(18, 38);
    EXPECT_EQ(caught_end, 1);
    EXPECT_EQ(relaxed(demo_state.scene_time), 0.1f);
    EXPECT_EQ(relaxed(demo_state.fade_time), 0.1f);
}

TEST(TimelineDeath, EndOfTheTimelineExitsWithStatusOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    reset_timeline();
    rows_played_source = fake_rows;
    timeline_end = end_process;
    EXPECT_EXIT(tick_at(18, 38), ::testing::ExitedWithCode(1), "");
}

// Over an hour of ticks the clocks neither wrap, stop nor slow: each stays
// within 0.3 % of its exact sum of steps (float rounding leaves it 0.2 %
// behind by then). And each tick adds its step in double precision to the
// float clock, which keeps the nearest float: the sum reached that way is
// known to the last bit, and the frames of a long run depend on it.
TEST(TimelineClocks, GrowWithoutBound)
{
    reset_timeline();
    rows_played_source = fake_rows;
    tick_at(0, 0);
    const int ticks = 200000;
    for (int i = 0; i < ticks; ++i) tick_staying();
    float scene = 0.0f, spin = 0.0f;
    for (int i = 0; i <= ticks; ++i) {
        scene = static_cast<float>(double(scene) + 0.1);
        spin = static_cast<float>(double(spin) + 0.2);
    }
    EXPECT_EQ(relaxed(demo_state.scene_time), scene);
    EXPECT_EQ(relaxed(demo_state.spin_time), spin);
    EXPECT_EQ(relaxed(demo_state.greet_time), scene);
    const double tenths = 0.1 * (ticks + 1);
    EXPECT_NEAR(relaxed(demo_state.scene_time), tenths, 0.003 * tenths);
    EXPECT_NEAR(relaxed(demo_state.spin_time), 2 * tenths, 0.003 * 2 * tenths);
    EXPECT_NEAR(relaxed(demo_state.greet_time), tenths, 0.003 * tenths);
}

// The fast timing module, decoded in 20 ms steps (882 frames at 44.1 kHz), with
// each tick reading the position of the music decoded so far when it changed.
namespace {
openmpt_module* replay_module;
uint32_t replay_last = 0xFFFFFFFFu;
size_t replay_rows(uint32_t, uint32_t* positions, size_t)
{
    const uint32_t now =
        music_position(openmpt_module_get_current_order(replay_module), openmpt_module_get_current_row(replay_module));
    if (now == replay_last) return 0;
    replay_last = positions[0] = now;
    return 1;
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
    rows_played_source = replay_rows;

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
