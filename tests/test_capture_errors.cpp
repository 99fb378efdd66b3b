// demo-capture's failures: errors say what is wrong and leave nothing
// behind, an interruption included.
#include "capture_run.h"

namespace {

// One failing run. A new failure is covered by adding a row to the table, since the loop below
// treats every row alike.
struct ErrorCase {
    const char* what;
    std::vector<std::string> arguments;  // "@data" and "@out" stand for the case's directories
    // Handed to run_capture beside the arguments. Only the "no ffmpeg" row sets it, to a directory
    // that doesn't exist, so the program can't be found there.
    const char* path_variable;
    // A part of the expected text, looked for anywhere in what the run printed.
    const char* message;
    // 2 where the arguments alone are refused, which is why those rows give no --data; 1 where the
    // failure depends on the music, the output place, ffmpeg or the driver.
    int status;
};

TEST_F(Capture, ErrorsAreClearAndLeaveNothingBehind)
{
    const fs::path no_music = work_dir / "no_music", bad_music = work_dir / "bad_music", out = work_dir / "out";
    fs::create_directories(no_music);
    // Both directories get the real images, so music.it is the only thing wrong with them.
    fs::create_directory_symlink(DEMO_SOURCE_DIR "/data/imgz", no_music / "imgz");
    fs::create_directories(bad_music);
    fs::create_directory_symlink(DEMO_SOURCE_DIR "/data/imgz", bad_music / "imgz");
    std::ofstream(bad_music / "music.it") << "this is not a tracker module\n";
    fs::create_directories(out);
    std::ofstream(out / "a_file") << "not a directory\n";
    fs::create_directories(out / "full");
    std::ofstream(out / "full" / "keep.txt") << "mine\n";
    // Taken once the fixtures exist and before the first run, so a_file and full count as expected
    // and any other name is a leftover.
    const std::vector<std::string> before = names_in(out);

    const ErrorCase cases[] = {
        {"missing music.it", {"--data", no_music, "--frames", "@out/f"}, nullptr, "cannot read", 1},
        {"unusable music.it", {"--data", bad_music, "--frames", "@out/f"}, nullptr, "not a module", 1},
        {"output under a file", {"--data", "@data", "--video", "@out/a_file/x.mp4"}, nullptr, "cannot write in", 1},
        {"output in a missing directory",
         {"--data", "@data", "--frames", "@out/no/such/dir"},
         nullptr,
         "cannot write in",
         1},
        {"output directory not empty", {"--data", "@data", "--frames", "@out/full"}, nullptr, "already exists", 1},
        {"no ffmpeg", {"--data", "@data", "--video", "@out/v.mp4"}, "/nonexistent", "sudo apt-get install ffmpeg", 1},
        {"size not 4:3", {"--size", "800x500", "--frames", "@out/f"}, nullptr, "not 4:3", 2},
        {"size too small", {"--size", "320x240", "--frames", "@out/f"}, nullptr, "smaller than 640x480", 2},
        {"orders past the music",
         {"--data", "@data", "--orders", "3-19", "--frames", "@out/f"},
         nullptr,
         "orders 0 to 18",
         1},
        {"stills past a scene", {"--data", "@data", "--stills", "@out/s", "--at", "4"}, nullptr, "past the end", 1},
        {"size not 16:9", {"--frame", "16:9", "--size", "1280x960", "--frames", "@out/f"}, nullptr, "not 16:9", 2},
        {"supersampling too high", {"--supersample", "5", "--frames", "@out/f"}, nullptr, "from 1 to 4", 2},
        {"unknown preset", {"--preset", "4k", "--frames", "@out/f"}, nullptr, "no preset '4k'", 2},
        {"Matroska named .mp4",
         {"--preset", "archive", "--video", "@out/v.mp4"},
         nullptr,
         "name the file with .mkv",
         2},
        {"loudness without video", {"--loudnorm", "--frames", "@out/f"}, nullptr, "goes with --video", 2},
        {"drawn larger than the driver draws",
         {"--data", "@data", "--orders", "0", "--max-seconds", "0.02", "--size", "4400x3300", "--supersample", "4",
          "--frames", "@out/f"},
         nullptr,
         "draws at most",
         1},
    };
    for (const ErrorCase& c : cases) {
        std::vector<std::string> arguments = {"--quiet"};
        // A copy, because the placeholders are replaced in it while the table stays const.
        for (std::string a : c.arguments) {
            if (a == "@data") a = data_dir.string();
            // Drops the five characters of "@out/", so "@out/a_file/x.mp4" becomes a_file/x.mp4
            // under out. A bare "@out" would make substr throw.
            if (a.rfind("@out", 0) == 0) a = (out / a.substr(5)).string();
            arguments.push_back(a);
        }
        const RunResult run = run_capture(arguments, c.path_variable);
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.messages;
        EXPECT_NE(run.messages.find(c.message), std::string::npos) << c.what << ": " << run.messages;
        EXPECT_EQ(names_in(out), before) << c.what;
        // The refused directory must also keep its own file and gain none.
        EXPECT_EQ(names_in(out / "full"), std::vector<std::string>{"keep.txt"}) << c.what;
    }
}

// The progress line's last "DONE/TOTAL" in what the capture printed so far;
// false while there is none.
bool last_progress(const std::string& messages, long& done, long& total)
{
    // Each carriage return starts a newer progress line, so the last one holds the latest count.
    const size_t line = messages.rfind('\r');
    if (line == std::string::npos) return false;
    // Looks for the slash only after the bracket. If the bracket isn't there yet, both searches
    // give npos and the caller polls again.
    const size_t slash = messages.find('/', messages.find(']', line));
    if (slash == std::string::npos) return false;
    // Walks back over the digits before the slash: in "] 12/340" it stops at the 1, giving done 12
    // and total 340.
    size_t start = slash;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(messages[start - 1]))) --start;
    if (start == slash) return false;
    done = std::strtol(messages.c_str() + start, nullptr, 10);
    total = std::strtol(messages.c_str() + slash + 1, nullptr, 10);
    return total > 0;
}

// Interrupted while its frames are being drawn, by one process or by two
// (whose pieces the first stops), it removes every temporary file. The
// signal is sent once the progress line shows frames written, with most of
// a long range still to draw, so the capture cannot end first.
TEST_F(Capture, InterruptionRemovesThePartialVideo)
{
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        const fs::path out = work_dir / (std::string("interrupted_") + jobs);
        fs::create_directories(out);
        const fs::path messages = work_dir / "interrupt_messages.txt";
        const pid_t pid = start_capture(
            {"--data", data_dir, "--orders", "14-17", "--supersample", "2", "--jobs", jobs, "--video", out / "v.mp4"},
            messages);
        // kill() with 0 or a negative pid would signal a whole group of processes, the test's own
        // included.
        ASSERT_GT(pid, 0);
        long done = 0, total = 0;
        // Polls every 20 ms, for about two minutes at most, until a frame is counted.
        for (int i = 0; i < 6000 && !(last_progress(read_text(messages), done, total) && done > 0); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_GT(done, 0) << "no frame was written: " << read_text(messages);
        ASSERT_LT(done * 2, total) << "the range is too short to interrupt it in time";
        // Without this the final check for an empty directory could pass with nothing ever
        // written.
        ASSERT_FALSE(names_in(out).empty()) << "no temporary output";
        kill(pid, SIGINT);
        // Waits for the exit before looking at the directory, as the removal happens after the
        // signal.
        const RunResult run = wait_capture(pid, messages);
        // 128 plus 2, the number of SIGINT, as shells report it.
        EXPECT_EQ(run.status, 130) << run.messages;
        EXPECT_NE(run.messages.find("interrupted; the partial output was removed"), std::string::npos) << run.messages;
        // front() is evaluated only when the check fails, so the list then has a name to show.
        EXPECT_TRUE(names_in(out).empty()) << names_in(out).front();
    }
}

}  // namespace
