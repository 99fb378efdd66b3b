// Through a real sound server with a null sink, started here: the order and
// row that audio_position reports against the row whose sound the sink plays
// at that moment. Three servers, as desktops run them: PulseAudio, PipeWire
// through its PulseAudio protocol (pipewire-pulse), and PipeWire through
// SDL's own PipeWire driver.
//
// Method: a module of clicks at every 8th row is played through the audio
// layer while parec records the sink's monitor. The recording is tied to the
// monotonic clock chunk by chunk: a chunk that arrives at time T holding the
// recording's frames up to N says that frame n was played at T - (N - n) /
// rate or a little earlier (the chunk's delivery delay); the earliest such
// time over the chunks of the next 200 ms is taken (the lower envelope). The
// method's own error is that delivery delay of the best chunk (parec asks for
// 5 ms fragments). Each click's onset gives the time its row was heard; the
// layer's reports, polled every millisecond, give the time it first reported
// that row. The goal is 25 ms: for the median, and for every click but one,
// which may be reported late by up to 100 ms (see the end of the measurement).
// Skipped without the server's programs (PulseAudio: when not root as well).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "itwriter.h"
#include "platform/audio/audio.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr int rate = 44100;
constexpr int click_every = 8;  // rows

double seconds_since(clock_type::time_point origin, clock_type::time_point when)
{
    return std::chrono::duration<double>(when - origin).count();
}

// Two orders of 64 rows, 60 ms a row, a 5 ms burst at every 8th row.
std::vector<uint8_t> click_module()
{
    it_module module;
    module.speed = 3;
    module.tempo = 125;
    it_sample click;
    click.name = "click";
    for (int i = 0; i < rate / 200; ++i)
        click.pcm.push_back(int16_t(20000.0 * std::sin(2.0 * M_PI * 2000.0 * i / rate)));
    module.samples.push_back(click);
    it_pattern pattern = make_pattern(64, 1);
    for (int row = 0; row < 64; row += click_every) {
        cell_at(pattern, row, 0).note = 60;
        cell_at(pattern, row, 0).sample = 1;
    }
    module.patterns = {pattern, pattern};
    module.orders = {0, 1};
    return write_it(module);
}

struct Chunk {
    size_t frames_after;  // recording frames held once this chunk arrived
    clock_type::time_point arrived;
};

// The sound server of scripts/lib/LIBRARY, started by its START function,
// which leaves its folder in the variable DIR and its processes in PIDS; SDL
// is made to use `driver`.
struct SoundServer {
    const char* library;
    const char* start;
    const char* dir;
    const char* pids;
    const char* driver;
};

// A server started: its folder and its processes.
struct RunningServer {
    std::string dir;
    std::vector<pid_t> pids;
};

// Starts the server through the shared script helper and points SDL and the
// environment at it.
void start_sound_server(const SoundServer& server, RunningServer& running)
{
    const std::string start = std::string("bash -c '. ") + DEMO_SOURCE_DIR + "/scripts/lib/" + server.library + " && " +
        server.start + " >/dev/null && echo $" + server.dir + " $" + server.pids + "'";
    FILE* started = popen(start.c_str(), "r");
    ASSERT_NE(started, nullptr);
    char line[600] = {0};
    const bool answered = std::fgets(line, sizeof line, started) != nullptr;
    pclose(started);
    std::vector<std::string> words;
    for (char* word = std::strtok(line, " \n"); answered && word; word = std::strtok(nullptr, " \n"))
        words.push_back(word);
    ASSERT_GE(words.size(), 2u) << server.start << " did not start the server";
    running.dir = words[0];
    for (size_t i = 1; i < words.size(); ++i) running.pids.push_back(pid_t(std::strtol(words[i].c_str(), nullptr, 10)));
    setenv("XDG_RUNTIME_DIR", (running.dir + "/runtime").c_str(), 1);
    setenv("HOME", (running.dir + "/home").c_str(), 1);
    setenv("SDL_AUDIODRIVER", server.driver, 1);
}

void stop_sound_server(const RunningServer& running)
{
    for (pid_t pid : running.pids) kill(pid, SIGTERM);
    for (pid_t pid : running.pids)
        for (int i = 0; i < 100 && kill(pid, 0) == 0; ++i) usleep(10000);
    if (!running.dir.empty()) std::system(("rm -rf '" + running.dir + "'").c_str());
}

// What one play gave: the sink's monitor as recorded, its chunks as they
// arrived, and the first report of each position, all timed from `origin`
// (the play call).
struct Play {
    std::vector<int16_t> recording;
    std::vector<Chunk> chunks;
    std::vector<std::pair<uint32_t, double>> reports;
    clock_type::time_point origin;
};

// Plays the click module through the audio layer while parec records the
// sink's monitor, its output read on a thread of its own and stamped on
// arrival, and polls the reported position every millisecond.
void play_and_record(const SoundServer& server, const std::string& dir, Play& play)
{
    const std::string module_path = dir + "/clicks.it";
    ASSERT_TRUE(save_bytes(module_path, click_module()));
    audio_open_output(rate);
    ASSERT_STREQ(audio_driver(), server.driver);
    const uint32_t handle = audio_load_music(module_path.c_str());
    ASSERT_NE(handle, 0u);
    audio_start();

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t recorder = fork();
    if (recorder == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execlp("parec", "parec", "-d", "out.monitor", "--raw", "--format=s16le", "--rate=44100", "--channels=1",
               "--latency-msec=5", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::thread reader([&] {
        std::vector<char> buffer(4096);
        std::string carry;
        ssize_t count;
        while ((count = read(fds[0], buffer.data(), buffer.size())) > 0) {
            const clock_type::time_point now = clock_type::now();
            carry.append(buffer.data(), size_t(count));
            const size_t whole = carry.size() / 2;
            for (size_t i = 0; i < whole; ++i)
                play.recording.push_back(
                    int16_t(uint16_t(uint8_t(carry[2 * i])) | uint16_t(uint8_t(carry[2 * i + 1])) << 8));
            carry.erase(0, whole * 2);
            play.chunks.push_back({play.recording.size(), now});
        }
    });

    std::this_thread::sleep_for(std::chrono::seconds(1));
    play.origin = clock_type::now();
    audio_play(handle, 0, 0);
    uint32_t last = audio_no_position;
    while (seconds_since(play.origin, clock_type::now()) < 12.0) {  // 7.7 s of music and a slow start
        const uint32_t position = audio_position(handle);
        if (position != last) play.reports.push_back({position, seconds_since(play.origin, clock_type::now())});
        last = position;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(recorder, SIGTERM);
    waitpid(recorder, nullptr, 0);
    reader.join();
    close(fds[0]);
}

// When frame n was played: the lower envelope of the chunks after it.
double played_at(const Play& play, size_t n)
{
    double best = 1e9;
    for (const Chunk& chunk : play.chunks) {
        if (chunk.frames_after <= n) continue;
        const double at = seconds_since(play.origin, chunk.arrived) - double(chunk.frames_after - n) / rate;
        best = std::min(best, at);
        if (at > best + 0.2) break;
    }
    return best;
}

// The click onsets: the first sound after at least 30 ms of quiet, when a
// loud sample follows within 5 ms.
// (An idle null sink gives its monitor nothing, so the recording may begin
// with the first click: its start counts as quiet.)
std::vector<double> click_onsets(const Play& play)
{
    const std::vector<int16_t>& recording = play.recording;
    std::vector<double> heard;
    size_t quiet = rate;
    for (size_t n = 0; n < recording.size(); ++n) {
        const int magnitude = std::abs(int(recording[n]));
        if (magnitude >= 300 && quiet >= size_t(rate * 3 / 100)) {
            int loudest = 0;
            for (size_t i = n; i < std::min(recording.size(), n + rate / 200); ++i)
                loudest = std::max(loudest, std::abs(int(recording[i])));
            if (loudest > 1500) heard.push_back(played_at(play, n));
        }
        quiet = magnitude < 300 ? quiet + 1 : 0;
    }
    return heard;
}

// Reported minus heard, in ms, for every click from row 8 on; row 0 of order
// 0 is reported from the play call on, before any sound (it is also the
// position of music not yet started), so its figure is how long the stream
// took to start, not an error: it is kept apart in first_row.
void reported_minus_heard(const Play& play, const std::vector<double>& heard, std::vector<double>& offsets,
                          double& first_row)
{
    for (size_t k = 0; k < heard.size(); ++k) {
        const uint32_t order = uint32_t(k / (64 / click_every));
        const uint32_t row = uint32_t(k % (64 / click_every) * click_every);
        const uint32_t position = order | row << 16;
        const auto report = std::find_if(play.reports.begin(), play.reports.end(),
                                         [&](const std::pair<uint32_t, double>& r) { return r.first == position; });
        ASSERT_NE(report, play.reports.end()) << "order " << order << " row " << row << " never reported";
        if (k == 0)
            first_row = 1000.0 * (report->second - heard[k]);
        else
            offsets.push_back(1000.0 * (report->second - heard[k]));
    }
}

// A fault of the layer's (a buffer counted wrong, a latency left out, a clock
// at the wrong rate) shifts every click: it moves the median and puts many
// clicks beyond 25 ms, or the clicks at one end when it grows with time. A
// busy machine can only make a report late, and one click at a time: the
// poller, held by the scheduler for a time slice or two, sees a change when
// it runs again. So one click of the 15 may be late, never early, and by
// 100 ms at most.
void judge_offsets(const std::vector<double>& offsets)
{
    std::vector<double> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    double worst = 0;
    for (double offset : offsets) worst = std::max(worst, std::fabs(offset));
    std::printf("reported minus heard over %zu clicks: median %+.1f ms, worst %.1f ms, all:", offsets.size(), median,
                worst);
    for (double offset : offsets) std::printf(" %+.0f", offset);
    std::printf("\n");
    std::vector<double> outside;
    for (double offset : offsets)
        if (std::fabs(offset) > 25.0) outside.push_back(offset);
    EXPECT_LE(std::fabs(median), 25.0);
    EXPECT_LE(outside.size(), 1u) << "clicks beyond 25 ms";
    for (double offset : outside) {
        EXPECT_GT(offset, 0.0) << "a click reported before it was heard";
        EXPECT_LE(offset, 100.0) << "a click reported late";
    }
}

void measure_reported_against_heard(const SoundServer& server)
{
    RunningServer running;
    start_sound_server(server, running);
    Play play;
    if (!::testing::Test::HasFatalFailure()) play_and_record(server, running.dir, play);
    stop_sound_server(running);
    if (::testing::Test::HasFatalFailure()) return;

    const std::vector<double> heard = click_onsets(play);
    int peak = 0;
    for (int16_t sample : play.recording) peak = std::max(peak, std::abs(int(sample)));
    std::string onsets;
    for (double at : heard) onsets += " " + std::to_string(int(at * 1000));
    ASSERT_EQ(heard.size(), size_t(2 * 64 / click_every)) << "clicks found in a recording of " << play.recording.size()
                                                          << " frames, peak " << peak << ", at (ms)" << onsets;

    std::vector<double> offsets;
    double first_row = 0;
    reported_minus_heard(play, heard, offsets, first_row);
    if (::testing::Test::HasFatalFailure()) return;
    std::printf("order 0, row 0: reported %+.0f ms before it was heard (the stream's start); recording: %zu "
                "frames in %zu chunks; output buffer %d frames\n",
                -first_row, play.recording.size(), play.chunks.size(), audio_buffer_frames());
    judge_offsets(offsets);
}

}  // namespace

TEST(AudioSink, ReportedPositionAgainstTheRowHeardThroughPulseAudio)
{
    if (getuid() != 0) GTEST_SKIP() << "the sound server is started as root here (CI runs as root)";
    if (std::system("command -v pulseaudio >/dev/null && command -v parec >/dev/null") != 0)
        GTEST_SKIP() << "pulseaudio and parec are not installed";
    measure_reported_against_heard({"pulse_null.sh", "start_pulse_null", "pulse_dir", "pulse_pid", "pulseaudio"});
}

TEST(AudioSink, ReportedPositionAgainstTheRowHeardThroughPipeWirePulse)
{
    if (std::system("bash -c '. " DEMO_SOURCE_DIR "/scripts/lib/pipewire_null.sh && pipewire_null_usable'") != 0)
        GTEST_SKIP() << "PipeWire's programs are not installed";
    measure_reported_against_heard(
        {"pipewire_null.sh", "start_pipewire_null", "pipewire_dir", "pipewire_all_pids", "pulseaudio"});
}

TEST(AudioSink, ReportedPositionAgainstTheRowHeardThroughPipeWire)
{
    if (std::system("bash -c '. " DEMO_SOURCE_DIR "/scripts/lib/pipewire_null.sh && pipewire_null_usable'") != 0)
        GTEST_SKIP() << "PipeWire's programs are not installed";
    measure_reported_against_heard(
        {"pipewire_null.sh", "start_pipewire_null", "pipewire_dir", "pipewire_all_pids", "pipewire"});
}
