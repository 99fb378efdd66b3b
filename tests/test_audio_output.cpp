// The audio output's own decisions, driven step by step on a clock the test
// moves: render_output called as SDL's audio thread calls it (under the
// device lock) and audio_rows_heard as the timer thread calls it, so that
// which of the two runs first after a gap is chosen here, not left to the
// scheduler. The device is SDL's disk driver writing to /dev/null, opened and
// left paused: SDL never calls render_output itself, but its lock is real.
//
// - The ring: a reader more than the ring behind goes on from the oldest mark
//   kept and returns; run in a child process with an alarm, so that a reader
//   that never returns fails the test instead of hanging it.
// - Gaps: the whole process stopped (neither the output nor the reader runs)
//   is a pause whichever runs first after it; the output alone stopping
//   while the reader runs is a lost output whose music keeps real time, and
//   whose sound comes back when it calls again.
// This file compiles the layer in (as the fuzzer does) to reach its clock
// and its output callback.
// NOLINTBEGIN(bugprone-suspicious-include): the layer's internals, on purpose.
#include "platform/audio/audio.cpp"
// NOLINTEND(bugprone-suspicious-include)

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "itwriter.h"

namespace {

const std::string source_dir = DEMO_SOURCE_DIR;
constexpr int test_rate = 44100;

int64_t fake_ns;
int64_t fake_clock() { return fake_ns; }

// The time of `frames` frames, rounded up to a whole nanosecond.
int64_t duration_of(int frames) { return (int64_t(frames) * 1000000000 + test_rate - 1) / test_rate; }

// The position after `position` in a module whose orders all have `rows`
// rows and no jumps.
uint32_t next_position(uint32_t position, uint32_t rows)
{
    const uint32_t order = position & 0xFFFFu, row = position >> 16;
    return row + 1 < rows ? order | (row + 1) << 16 : order + 1;
}

// The layer as a new process would have it, nothing playing, on the test's
// clock; `silent` makes it SDL's dummy output (its buffer size and its own
// pacing) on the same device.
void reset_layer(bool silent)
{
    clock_ns = fake_clock;
    fake_ns = 1000000000;
    output_rate = test_rate;
    silent_output = silent;
    buffer_frames.store(silent ? silent_buffer_frames : max_buffer_frames, std::memory_order_relaxed);
    playing_module = nullptr;
    playing_handle.store(0, std::memory_order_relaxed);
    last_mark_position.store(audio_no_position, std::memory_order_relaxed);
    marks_written.store(0, std::memory_order_relaxed);
    rendered_frames.store(0, std::memory_order_relaxed);
    publish_call(0, 0);
    output_lost.store(false, std::memory_order_relaxed);
    reader_seen_ns.store(0, std::memory_order_relaxed);
    pause_call_ns = paused_after_call_ns = 0;
    silent_started = false;
}

// One buffer of the output's, as SDL's audio thread asks for it; returns its
// loudest sample.
float output_buffer()
{
    static float buffer[2 * max_buffer_frames];
    const int frames = buffer_frames.load(std::memory_order_relaxed);
    lock_output();
    render_output(nullptr, reinterpret_cast<Uint8*>(buffer), int(2 * sizeof(float)) * frames);
    unlock_output();
    float peak = 0;
    for (int i = 0; i < 2 * frames; ++i) peak = std::fmax(peak, std::fabs(buffer[i]));
    return peak;
}

// A module of `orders` orders of 64 rows of 9.8 ms (speed 1, tempo 255), a
// tick every 8 rows: about 2.4 rows a buffer of 1024 frames.
std::string short_row_module(int orders)
{
    it_module module;
    module.speed = 1;
    module.tempo = 255;
    it_sample tick;
    tick.name = "tick";
    for (int i = 0; i < 200; ++i) tick.pcm.push_back(int16_t(8000.0 * std::sin(i * 0.3)));
    module.samples.push_back(tick);
    it_pattern pattern = make_pattern(64, 1);
    for (int row = 0; row < 64; row += 8) cell_at(pattern, row, 0) = it_cell{60, 1, -1, 0, 0};
    module.patterns = {pattern};
    module.orders.assign(size_t(orders), 0);
    std::string path = std::string(DEMO_BINARY_DIR) + "/test_audio_output_short_rows.it";
    if (!save_bytes(path, write_it(module))) return "";
    return path;
}

// Runs `body` in a child process that must end within `seconds`; the child's
// failures fail the test.
template <typename Body> void in_child_within(unsigned seconds, const char* what, Body body)
{
    std::fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(seconds);
        body();
        std::fflush(stdout);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status))
        FAIL() << what << ": did not return within " << seconds << " s (ended by signal " << WTERMSIG(status) << ")";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what << ": failed in the child (above)";
}

// The output renders 200 buffers (about 470 rows) while nobody reads; then
// readers that start from the beginning, with a small and a large capacity,
// and one that goes on from where the first stopped.
TEST(audio_ring, a_reader_more_than_the_ring_behind_goes_on_from_the_oldest_mark_kept)
{
    const std::string path = short_row_module(12);
    ASSERT_FALSE(path.empty());
    in_child_within(10, "a reader 470 marks behind", [&] {
        device = 0;  // no lock needed: this process has no audio thread
        reset_layer(false);
        const uint32_t handle = audio_load_music(path.c_str());
        ASSERT_NE(handle, 0u);
        audio_play(handle, 0, 0);
        const int64_t buffer_ns = duration_of(max_buffer_frames);
        for (int i = 0; i < 200; ++i, fake_ns += buffer_ns) output_buffer();
        const uint64_t written = marks_written.load();
        ASSERT_GT(written, ring_size + 100) << "the module makes too few marks";
        const uint32_t heard = audio_position(handle);

        // The newest 32, ending on the row heard now.
        uint32_t rows[64];
        uint64_t next = 0;
        const size_t few = audio_rows_heard(handle, next, rows, 32);
        ASSERT_EQ(few, 32u);
        EXPECT_EQ(rows[few - 1], heard);
        for (size_t i = 1; i < few; ++i) EXPECT_EQ(rows[i], next_position(rows[i - 1], 64)) << i;
        EXPECT_GT(next, written - 10);

        // All that is kept: from the oldest mark kept to the row heard now.
        uint32_t kept_rows[512];
        uint64_t from_start = 0;
        const size_t kept = audio_rows_heard(handle, from_start, kept_rows, 512);
        EXPECT_GE(kept, marks_kept - 10);
        EXPECT_LE(kept, marks_kept);
        EXPECT_EQ(kept_rows[0], marks[(written - marks_kept) % ring_size].position.load());
        EXPECT_EQ(kept_rows[kept - 1], heard);
        for (size_t i = 1; i < kept; ++i) EXPECT_EQ(kept_rows[i], next_position(kept_rows[i - 1], 64)) << i;
        EXPECT_EQ(from_start, next);

        // The first reader goes on from where it stopped.
        fake_ns += buffer_ns;
        output_buffer();
        fake_ns += buffer_ns;
        const size_t more = audio_rows_heard(handle, next, rows + 32, 32);
        ASSERT_GE(more, 1u);
        for (size_t i = 32; i < 32 + more; ++i) EXPECT_EQ(rows[i], next_position(rows[i - 1], 64)) << i;
        EXPECT_EQ(rows[31 + more], audio_position(handle));
    });
}

// A run of the output and the reader: each calls at its own period when it
// runs (the output every buffer, the reader every 20 ms), on the test's clock.
struct Playing {
    uint32_t handle;
    int64_t next_output_ns = 0, next_reader_ns = 0;
    uint64_t rows_next = 0;
    std::vector<uint32_t> rows;  // every row the reader was given, in order
    float peak = 0;              // the loudest sample the output gave since it was last reset

    void output()
    {
        peak = std::fmax(peak, output_buffer());
        next_output_ns = fake_ns + duration_of(buffer_frames.load());
    }
    void reader()
    {
        uint32_t got[64];
        const size_t count = audio_rows_heard(handle, rows_next, got, 64);
        rows.insert(rows.end(), got, got + count);
        next_reader_ns = fake_ns + 20000000;
    }
    // Runs for `ms` milliseconds with the output and the reader running or not.
    void go(int ms, bool output_runs, bool reader_runs)
    {
        const int64_t end = fake_ns + int64_t(ms) * 1000000;
        for (;;) {
            const int64_t next =
                std::min(output_runs ? next_output_ns : INT64_MAX, reader_runs ? next_reader_ns : INT64_MAX);
            if (next >= end) break;
            fake_ns = std::max(fake_ns, next);
            if (output_runs && next_output_ns <= fake_ns)
                output();
            else
                reader();
        }
        fake_ns = end;
    }
    // The whole process stopped for `ms`; then one of the two runs first, the
    // other a millisecond later.
    void stop(int ms, bool reader_first)
    {
        fake_ns += int64_t(ms) * 1000000;
        reader_first ? reader() : output();
        fake_ns += 1000000;
        reader_first ? output() : reader();
    }
};

TEST(audio_gaps, a_stopped_process_pauses_the_music_and_a_lost_output_comes_back_in_real_time)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    audio_open_output(test_rate);
    ASSERT_STREQ(audio_driver(), "disk");  // left paused: only this test calls render_output
    const uint32_t handle = audio_load_music((source_dir + "/tests/data/ending.it").c_str());
    ASSERT_NE(handle, 0u);

    // Each case: a second of music, then the output alone stops calling for
    // stall_ms while the reader runs, then the whole process stops for stop_ms
    // and one of the two runs first, then a second of music. The music heard
    // at the end is due at music_s, less the buffer still queued.
    struct Case {
        const char* name;
        bool silent;  // SDL's dummy output
        int stall_ms, stop_ms;
        bool reader_first;
        double music_s;
    };
    const Case cases[] = {
        {"stopped 3 s, the reader first", false, 0, 3000, true, 2.0},
        {"stopped 3 s, the output first", false, 0, 3000, false, 2.0},
        {"stopped 40 s, the reader first", false, 0, 40000, true, 2.0},
        {"stopped 40 s, the output first", false, 0, 40000, false, 2.0},
        {"the output stalled 1 s: held as an underrun", false, 1000, 0, false, 2.0},
        {"the output stalled 3 s: lost, then back", false, 3000, 0, false, 5.0},
        {"lost, then stopped 5 s, the reader first", false, 3000, 5000, true, 5.0},
        {"lost, then stopped 5 s, the output first", false, 3000, 5000, false, 5.0},
        {"silent output stopped 3 s, the reader first", true, 0, 3000, true, 2.0},
        {"silent output stopped 3 s, the output first", true, 0, 3000, false, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_layer(c.silent);
        Playing run{handle, 0, 0, 0, {}, 0};
        audio_play(handle, 0, 0);
        run.go(1000, true, true);
        if (c.stall_ms > 0) run.go(c.stall_ms, false, true);
        const bool lost_before_stop = output_lost.load();
        if (c.stop_ms > 0) run.stop(c.stop_ms, c.reader_first);
        run.peak = 0;
        run.go(1000, true, true);

        const double buffer_s = double(buffer_frames.load()) / test_rate;
        const double heard_s = double(audio_heard_frame()) / test_rate;
        EXPECT_NEAR(heard_s, c.music_s - buffer_s, 0.05) << "the music heard at the end";
        EXPECT_EQ(lost_before_stop, c.stall_ms >= 2000) << "the output taken as lost after its stall";
        EXPECT_FALSE(output_lost.load()) << "the output still taken as lost once it calls again";
        EXPECT_GT(run.peak, 0.01f) << "no sound in the last second";
        // Every row of order 0 once, in order, up to the one heard now.
        run.reader();
        ASSERT_FALSE(run.rows.empty());
        EXPECT_EQ(run.rows.back(), audio_position(handle));
        size_t in_order = 0;
        while (in_order < run.rows.size() && run.rows[in_order] == uint32_t(in_order) << 16) ++in_order;
        EXPECT_EQ(in_order, run.rows.size())
            << "then row " << (run.rows[in_order] >> 16) << " of order " << (run.rows[in_order] & 0xFFFF);
    }
    clock_ns = steady_ns;
}

}  // namespace
