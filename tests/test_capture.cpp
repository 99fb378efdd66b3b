// demo-capture, run as a program, mostly against the short timing module (the
// same timeline in 28.4 s): a range captured twice gives the same frames and audio,
// as many as its music lasts; a range that starts late shows what a longer run
// shows there; the video has H.264 and AAC at the size asked for; the stills
// are ten different pictures and a contact sheet; errors say what is wrong and
// leave nothing behind, an interruption included.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string capture_program = DEMO_BINARY_DIR "/demo-capture";

fs::path work_dir;  // a fresh temporary directory for the whole suite
fs::path data_dir;  // music.it (the timing module) and imgz/

struct RunResult {
    int status;  // exit status, or 128 + signal
    std::string messages;
};

// Starts `program` (a path, or a name looked up on PATH) with `arguments`,
// its standard output and error into `messages`; `path_variable` replaces
// PATH in its environment when given. No shell is involved.
pid_t start_program(const std::string& program, const std::vector<std::string>& arguments, const fs::path& messages,
                    const char* path_variable = nullptr)
{
    std::vector<std::string> all = {program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (!path_variable || std::string(*e).rfind("PATH=", 0) != 0) environment.push_back(*e);
    if (path_variable) environment.push_back(std::string("PATH=") + path_variable);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

pid_t start_capture(const std::vector<std::string>& arguments, const fs::path& messages,
                    const char* path_variable = nullptr)
{
    return start_program(capture_program, arguments, messages, path_variable);
}

std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

RunResult wait_capture(pid_t pid, const fs::path& messages)
{
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return {-1, "not started"};
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return {code, read_text(messages)};
}

RunResult run_capture(const std::vector<std::string>& arguments, const char* path_variable = nullptr)
{
    const fs::path messages = work_dir / "messages.txt";
    return wait_capture(start_capture(arguments, messages, path_variable), messages);
}

std::vector<std::string> names_in(const fs::path& dir)
{
    std::set<std::string> sorted;
    if (fs::is_directory(dir))
        for (const auto& entry : fs::directory_iterator(dir)) sorted.insert(entry.path().filename().string());
    return {sorted.begin(), sorted.end()};
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

Picture read_png(const fs::path& path)
{
    Picture picture;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    image.format = PNG_FORMAT_RGBA;
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    picture.width = int(image.width);
    picture.height = int(image.height);
    return picture;
}

// Share of pixels whose colour differs by more than 8 in some channel.
double share_different(const Picture& a, const Picture& b)
{
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 1.0;
    size_t different = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 8) {
                ++different;
                break;
            }
    return double(different) / double(a.rgba.size() / 4);
}

// Seconds from the start of order `first` to the start of order `after`, as
// libopenmpt reckons them from the module itself.
double music_seconds(int first, int after)
{
    const std::string bytes = read_text(data_dir / "music.it");
    openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr,
                                                                nullptr, nullptr, nullptr, nullptr);
    if (!module) return -1;
    const double start = openmpt_module_set_position_order_row(module, first, 0);
    const double end = openmpt_module_set_position_order_row(module, after, 0);
    openmpt_module_destroy(module);
    return end - start;
}

uint32_t little_u32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(bytes[at + size_t(i)]);
    return v;
}

// Runs a tool (ffprobe, ffmpeg) and gives what it printed.
RunResult run_tool(const std::string& program, const std::vector<std::string>& arguments)
{
    const fs::path messages = work_dir / "tool_messages.txt";
    return wait_capture(start_program(program, arguments, messages), messages);
}

// ffprobe's view of a file's streams and container, one "key=value|..."
// line per stream.
std::string probe(const fs::path& file)
{
    const std::string entries = std::string("stream=codec_name,profile,width,height,pix_fmt,r_frame_rate,") +
        "sample_rate,nb_frames,color_space:format=format_name";
    const RunResult run =
        run_tool("ffprobe", {"-v", "error", "-show_entries", entries, "-of", "compact", file.string()});
    return run.status == 0 ? run.messages : "ffprobe failed: " + run.messages;
}

// The audio of a file decoded to 16-bit stereo samples at 44100 Hz.
std::vector<int16_t> decoded_audio(const fs::path& file)
{
    const fs::path raw = work_dir / "decoded.raw";
    const RunResult run = run_tool("ffmpeg",
                                   {"-v", "error", "-y", "-i", file.string(), "-map", "0:a:0", "-f", "s16le", "-ac",
                                    "2", "-ar", "44100", raw.string()});
    if (run.status != 0) return {};
    const std::string bytes = read_text(raw);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Peak signal-to-noise ratio of the colour channels, in dB.
double psnr(const Picture& a, const Picture& b)
{
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 0.0;
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c) {
            const double d = double(a.rgba[i + c]) - double(b.rgba[i + c]);
            sum += d * d;
        }
    const double mean = sum / double(a.rgba.size() / 4 * 3);
    return mean == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mean);
}

// Mean magnitude of the discrete Laplacian of the luma: the stair steps of
// aliased edges and the speckle of shrunk textures raise it; averaging
// several samples per pixel lowers it.
double roughness(const Picture& p)
{
    auto luma = [&](int x, int y) {
        const uint8_t* q = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
        return 0.299 * q[0] + 0.587 * q[1] + 0.114 * q[2];
    };
    double sum = 0;
    for (int y = 1; y + 1 < p.height; ++y)
        for (int x = 1; x + 1 < p.width; ++x)
            sum += std::fabs(4 * luma(x, y) - luma(x - 1, y) - luma(x + 1, y) - luma(x, y - 1) - luma(x, y + 1));
    return sum / double((p.width - 2) * (p.height - 2));
}

class Capture : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/capture_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        work_dir = pattern;
        data_dir = work_dir / "data";
        fs::create_directory(data_dir);
        fs::copy_file(DEMO_SOURCE_DIR "/tests/data/timing.it", data_dir / "music.it");
        fs::create_directory_symlink(DEMO_SOURCE_DIR "/data/imgz", data_dir / "imgz");
    }
    static void TearDownTestSuite() { fs::remove_all(work_dir); }
};

// Order 14 of the timing module: the globe, 1.28 s, after a cut.
TEST_F(Capture, RangeTwiceGivesTheSameFramesAndAudioForItsMusicTime)
{
    const fs::path first = work_dir / "first", second = work_dir / "second";
    for (const fs::path& out : {first, second}) {
        const RunResult run = run_capture({"--quiet", "--data", data_dir, "--orders", "14-14", "--frames", out});
        ASSERT_EQ(run.status, 0) << run.messages;
    }
    const std::vector<std::string> names = names_in(first);
    ASSERT_EQ(names, names_in(second));
    for (const std::string& name : names)
        EXPECT_TRUE(read_text(first / name) == read_text(second / name)) << name << " differs between runs";

    const size_t frames = names.size() - 1;  // and audio.wav
    ASSERT_EQ(names.front(), "audio.wav");
    const double seconds = music_seconds(14, 15);
    ASSERT_GT(seconds, 1.0);
    EXPECT_NEAR(double(frames), seconds * 60.0, 1.0);

    const std::string wav = read_text(first / "audio.wav");
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(little_u32(wav, 24), 44100u);
    EXPECT_EQ(little_u32(wav, 40), frames * 735 * 4) << "16-bit stereo samples, 735 per frame";
    EXPECT_EQ(wav.size(), 44 + frames * 735 * 4);
    EXPECT_NE(wav.find_first_not_of('\0', 44), std::string::npos) << "the audio is silent";
}

// The frames of order 15 drawn after passing over 15 orders equal those drawn
// after drawing order 14 in full: frames not drawn still run their ticks and
// carry over what a drawn frame carries to the next (rand() and the twinkles).
TEST_F(Capture, RangeStartingLateShowsWhatTheLongerRunShows)
{
    const fs::path late = work_dir / "late", longer = work_dir / "longer";
    RunResult run =
        run_capture({"--quiet", "--data", data_dir, "--orders", "15", "--max-seconds", "0.25", "--frames", late});
    ASSERT_EQ(run.status, 0) << run.messages;
    run = run_capture({"--quiet", "--data", data_dir, "--orders", "14-15", "--max-seconds", "1.6", "--frames", longer});
    ASSERT_EQ(run.status, 0) << run.messages;

    const std::vector<std::string> late_names = names_in(late), longer_names = names_in(longer);
    ASSERT_EQ(late_names.size(), 16u);  // 15 frames and audio.wav
    const std::string first_late = read_text(late / late_names[1]);
    size_t match = 0;
    for (size_t i = 1; i < longer_names.size() && !match; ++i)
        if (read_text(longer / longer_names[i]) == first_late) match = i;
    ASSERT_NE(match, 0u) << "the first frame of order 15 is not in the longer run";
    EXPECT_NEAR(double(match - 1), music_seconds(14, 15) * 60.0, 1.0);
    ASSERT_LE(match + 15, longer_names.size());
    for (size_t i = 1; i < 16; ++i)
        EXPECT_TRUE(read_text(late / late_names[i]) == read_text(longer / longer_names[match + i - 1]))
            << late_names[i];
}

TEST_F(Capture, VideoHasH264AndAacAtTheSizeAskedFor)
{
    const fs::path video = work_dir / "clip.mp4";
    const RunResult run = run_capture({"--quiet", "--data", data_dir, "--orders", "14", "--max-seconds", "0.5",
                                       "--size", "800x600", "--video", video});
    ASSERT_EQ(run.status, 0) << run.messages;
    const fs::path report = work_dir / "probe.txt";
    const RunResult probe =
        wait_capture(start_program("ffprobe",
                                   {"-v", "error", "-show_entries", "stream=codec_name,width,height,nb_frames", "-of",
                                    "compact", video.string()},
                                   report),
                     report);
    ASSERT_EQ(probe.status, 0) << probe.messages;
    const std::string streams = probe.messages;
    EXPECT_NE(streams.find("codec_name=h264|width=800|height=600"), std::string::npos) << streams;
    EXPECT_NE(streams.find("nb_frames=30"), std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_name=aac"), std::string::npos) << streams;
    for (const std::string& name : names_in(work_dir)) EXPECT_EQ(name.find(".partial"), std::string::npos) << name;
}

// With the demo's own music: the timing module's scenes are too short for
// the veil to clear. The default moment, 5 s after each cut.
TEST_F(Capture, StillsAreTenDifferentScenesAndASheet)
{
    const fs::path stills = work_dir / "stills", sheet = work_dir / "sheet.png";
    const RunResult run = run_capture(
        {"--quiet", "--data", std::string(DEMO_SOURCE_DIR) + "/data", "--stills", stills, "--sheet", sheet});
    ASSERT_EQ(run.status, 0) << run.messages;
    const std::vector<std::string> expected = {
        "01_scene_1.png", "02_scene_2.png", "03_scene_3.png", "04_scene_4.png",  "05_scene_7.png",   "06_scene_6.png",
        "07_scene_5.png", "08_scene_9.png", "09_scene_8.png", "10_scene_10.png", "contact_sheet.png"};
    ASSERT_EQ(names_in(stills), expected);
    std::vector<Picture> pictures;
    for (size_t i = 0; i < 10; ++i) {
        pictures.push_back(read_png(stills / expected[i]));
        EXPECT_EQ(pictures.back().width, 640) << expected[i];
        EXPECT_EQ(pictures.back().height, 480) << expected[i];
    }
    for (size_t i = 0; i < 10; ++i)
        for (size_t j = i + 1; j < 10; ++j)
            EXPECT_GT(share_different(pictures[i], pictures[j]), 0.05) << expected[i] << " and " << expected[j];

    const Picture whole = read_png(sheet);
    EXPECT_EQ(whole.width, 1624);
    EXPECT_EQ(whole.height, 492);
    EXPECT_TRUE(read_text(sheet) == read_text(stills / "contact_sheet.png"));
}

struct ErrorCase {
    const char* what;
    std::vector<std::string> arguments;  // "@data" and "@out" stand for the case's directories
    const char* path_variable;
    const char* message;
    int status;
};

TEST_F(Capture, ErrorsAreClearAndLeaveNothingBehind)
{
    const fs::path no_music = work_dir / "no_music", bad_music = work_dir / "bad_music", out = work_dir / "out";
    fs::create_directories(no_music);
    fs::create_directory_symlink(DEMO_SOURCE_DIR "/data/imgz", no_music / "imgz");
    fs::create_directories(bad_music);
    fs::create_directory_symlink(DEMO_SOURCE_DIR "/data/imgz", bad_music / "imgz");
    std::ofstream(bad_music / "music.it") << "this is not a tracker module\n";
    fs::create_directories(out);
    std::ofstream(out / "a_file") << "not a directory\n";
    fs::create_directories(out / "full");
    std::ofstream(out / "full" / "keep.txt") << "mine\n";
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
        for (std::string a : c.arguments) {
            if (a == "@data") a = data_dir.string();
            if (a.rfind("@out", 0) == 0) a = (out / a.substr(5)).string();
            arguments.push_back(a);
        }
        const RunResult run = run_capture(arguments, c.path_variable);
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.messages;
        EXPECT_NE(run.messages.find(c.message), std::string::npos) << c.what << ": " << run.messages;
        EXPECT_EQ(names_in(out), before) << c.what;
        EXPECT_EQ(names_in(out / "full"), std::vector<std::string>{"keep.txt"}) << c.what;
    }
}

// The progress line's last "DONE/TOTAL" in what the capture printed so far;
// false while there is none.
bool last_progress(const std::string& messages, long& done, long& total)
{
    const size_t line = messages.rfind('\r');
    if (line == std::string::npos) return false;
    const size_t slash = messages.find('/', messages.find(']', line));
    if (slash == std::string::npos) return false;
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
        ASSERT_GT(pid, 0);
        long done = 0, total = 0;
        for (int i = 0; i < 6000 && !(last_progress(read_text(messages), done, total) && done > 0); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_GT(done, 0) << "no frame was written: " << read_text(messages);
        ASSERT_LT(done * 2, total) << "the range is too short to interrupt it in time";
        ASSERT_FALSE(names_in(out).empty()) << "no temporary output";
        kill(pid, SIGINT);
        const RunResult run = wait_capture(pid, messages);
        EXPECT_EQ(run.status, 130) << run.messages;
        EXPECT_NE(run.messages.find("interrupted; the partial output was removed"), std::string::npos) << run.messages;
        EXPECT_TRUE(names_in(out).empty()) << names_in(out).front();
    }
}

// Real scenes (the demo's own music, order 3: the prism field and its
// captions): drawn at 2x and 4x and averaged down, a frame stays close to
// the plain one while its edges and shrunk textures lose their stair steps
// and speckle.
TEST_F(Capture, SupersampledFramesAreThePlainPictureWithSmootherEdges)
{
    const std::string demo_data = std::string(DEMO_SOURCE_DIR) + "/data";
    std::map<std::string, Picture> frames;
    for (const char* factor : {"1", "2", "4"}) {
        const fs::path out = work_dir / (std::string("supersampled_") + factor);
        const RunResult run = run_capture({"--quiet", "--data", demo_data, "--orders", "3", "--max-seconds", "0.05",
                                           "--supersample", factor, "--frames", out});
        ASSERT_EQ(run.status, 0) << run.messages;
        frames[factor] = read_png(out / "frame_000002.png");
        ASSERT_EQ(frames[factor].width, 640) << factor;
        ASSERT_EQ(frames[factor].height, 480) << factor;
    }
    const double plain = roughness(frames["1"]);
    for (const char* factor : {"2", "4"}) {
        EXPECT_GE(psnr(frames[factor], frames["1"]), 30.0) << factor << "x";
        EXPECT_LT(roughness(frames[factor]), 0.85 * plain) << factor << "x against " << plain;
    }
}

// 16:9 (1280x720 when no size is given): the picture in the middle is the
// 4:3 frame of the same picture size, 960x720, byte for byte; the pillars
// are opaque black.
TEST_F(Capture, WideFrameIsThePictureBetweenBlackPillars)
{
    const fs::path wide = work_dir / "wide", narrow = work_dir / "narrow";
    RunResult run = run_capture({"--quiet", "--data", data_dir, "--orders", "14", "--max-seconds", "0.05",
                                 "--supersample", "2", "--frame", "16:9", "--frames", wide});
    ASSERT_EQ(run.status, 0) << run.messages;
    run = run_capture({"--quiet", "--data", data_dir, "--orders", "14", "--max-seconds", "0.05", "--supersample", "2",
                       "--size", "960x720", "--frames", narrow});
    ASSERT_EQ(run.status, 0) << run.messages;
    for (const char* name : {"frame_000000.png", "frame_000002.png"}) {
        const Picture w = read_png(wide / name), n = read_png(narrow / name);
        ASSERT_EQ(w.width, 1280);
        ASSERT_EQ(w.height, 720);
        ASSERT_EQ(n.width, 960);
        size_t picture_differs = 0, pillar_not_black = 0;
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x) {
                const uint8_t* p = &w.rgba[(size_t(y) * 1280 + size_t(x)) * 4];
                if (x < 160 || x >= 1120) {
                    pillar_not_black += p[0] != 0 || p[1] != 0 || p[2] != 0 || p[3] != 255;
                } else {
                    const uint8_t* q = &n.rgba[(size_t(y) * 960 + size_t(x - 160)) * 4];
                    picture_differs += std::memcmp(p, q, 4) != 0;
                }
            }
        EXPECT_EQ(picture_differs, 0u) << name;
        EXPECT_EQ(pillar_not_black, 0u) << name;
    }
}

// Two processes drawing orders 14 and 15 give the frames of one process
// drawing both, byte for byte; their video, joined without re-encoding,
// has every frame in its place (each close to one process's encoding of
// it) and the audio of one process, sample for sample.
TEST_F(Capture, JobsGiveTheFramesAndSoundOfOneProcess)
{
    std::map<std::string, RunResult> runs;
    for (const char* jobs : {"1", "2"}) {
        for (const char* kind : {"--frames", "--video"}) {
            const fs::path out = work_dir / (std::string("jobs_") + jobs + (kind[2] == 'f' ? "" : ".mp4"));
            runs[std::string(jobs) + kind] = run_capture({"--quiet", "--data", data_dir, "--orders", "14-15",
                                                          "--max-seconds", "1.6", "--jobs", jobs, kind, out});
            ASSERT_EQ(runs[std::string(jobs) + kind].status, 0) << runs[std::string(jobs) + kind].messages;
        }
    }
    EXPECT_NE(runs["2--frames"].messages.find("drawn in 2 pieces"), std::string::npos) << runs["2--frames"].messages;
    EXPECT_NE(runs["2--video"].messages.find("drawn in 2 pieces"), std::string::npos) << runs["2--video"].messages;

    const fs::path one = work_dir / "jobs_1", two = work_dir / "jobs_2";
    const std::vector<std::string> names = names_in(one);
    ASSERT_EQ(names.size(), 97u);  // audio.wav and 96 frames
    ASSERT_EQ(names, names_in(two));
    for (const std::string& name : names)
        EXPECT_TRUE(read_text(one / name) == read_text(two / name)) << name << " differs";

    const std::string streams = probe(work_dir / "jobs_2.mp4");
    EXPECT_NE(streams.find("codec_name=h264"), std::string::npos) << streams;
    EXPECT_NE(streams.find("nb_frames=96"), std::string::npos) << streams;
    const std::vector<int16_t> sound_one = decoded_audio(work_dir / "jobs_1.mp4");
    const std::vector<int16_t> sound_two = decoded_audio(work_dir / "jobs_2.mp4");
    // The range's samples, and at most what completes the last AAC frame.
    EXPECT_GE(sound_two.size(), size_t(96 * 735 * 2));
    EXPECT_LE(sound_two.size(), size_t(96 * 735 * 2 + 1024 * 2));
    EXPECT_TRUE(sound_one == sound_two) << "the joined video's audio differs from one process's";

    const RunResult compared =
        run_tool("ffmpeg",
                 {"-hide_banner", "-i", (work_dir / "jobs_1.mp4").string(), "-i", (work_dir / "jobs_2.mp4").string(),
                  "-lavfi", "[0:v][1:v]psnr", "-f", "null", "-"});
    ASSERT_EQ(compared.status, 0) << compared.messages;
    const size_t min_at = compared.messages.find(" min:");
    ASSERT_NE(min_at, std::string::npos) << compared.messages;
    EXPECT_GE(std::strtod(compared.messages.c_str() + min_at + 5, nullptr), 40.0) << compared.messages;
}

struct PresetCase {
    std::vector<std::string> arguments;
    const char* file;
    std::vector<const char*> expected;  // in ffprobe's report, or in the capture's closing message
};

// The first frame of the demo in each preset; explicit flags override a
// preset's parts.
TEST_F(Capture, PresetsGiveTheirStreams)
{
    const PresetCase cases[] = {
        {{"--preset", "1080p"},
         "p1080.mp4",
         {"codec_name=h264|profile=High|width=1920|height=1080|pix_fmt=yuv420p|color_space=bt709|r_frame_rate=60/1",
          "nb_frames=1", "codec_name=aac|profile=LC|sample_rate=44100", "format_name=mov,mp4", "supersampled 2x"}},
        {{"--supersample", "1", "--preset", "2160p"},
         "p2160.mp4",
         {"codec_name=h264|profile=High|width=3840|height=2160|pix_fmt=yuv420p", "r_frame_rate=60/1", "codec_name=aac",
          "3840x2160 (16:9, picture 2880x2160), preset"}},
        {{"--preset", "archive", "--frame", "16:9"},
         "archive.mkv",
         {"codec_name=ffv1", "width=1920|height=1080|pix_fmt=bgr0", "r_frame_rate=60/1",
          "codec_name=flac|profile=unknown|sample_rate=44100", "format_name=matroska", "supersampled 2x"}},
    };
    for (const PresetCase& c : cases) {
        const fs::path video = work_dir / c.file;
        std::vector<std::string> arguments = {"--quiet",       "--data", data_dir.string(), "--orders",    "0",
                                              "--max-seconds", "0.02",   "--video",         video.string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const RunResult run = run_capture(arguments);
        ASSERT_EQ(run.status, 0) << c.file << ": " << run.messages;
        const std::string report = probe(video) + run.messages;
        for (const char* e : c.expected)
            EXPECT_NE(report.find(e), std::string::npos) << c.file << ": " << e << "\n" << report;
    }
}

// Lossless audio (the archive preset, made small), 4 s from the start, long
// enough for loudnorm to work in its dynamic mode had it been let: without
// --loudnorm it is the module's own (its first half second checked against
// the WAV of --frames); with it, the same samples times one gain, brought to
// -14 LUFS or to the -1 dBTP ceiling, whichever comes first.
TEST_F(Capture, LoudnormIsOneGainToTheTarget)
{
    const std::vector<std::string> common = {
        "--quiet", "--data", data_dir.string(), "--orders",      "0-3", "--max-seconds", "4", "--preset",
        "archive", "--size", "640x480",         "--supersample", "1"};
    const fs::path plain = work_dir / "plain.mkv", normalised = work_dir / "normalised.mkv", frames = work_dir / "ln";
    std::vector<std::string> arguments = common;
    arguments.insert(arguments.end(), {"--video", plain.string()});
    RunResult run = run_capture(arguments);
    ASSERT_EQ(run.status, 0) << run.messages;
    arguments = common;
    arguments.insert(arguments.end(), {"--loudnorm", "--video", normalised.string()});
    run = run_capture(arguments);
    ASSERT_EQ(run.status, 0) << run.messages;
    EXPECT_NE(run.messages.find("audio normalised by"), std::string::npos) << run.messages;
    run = run_capture({"--quiet", "--data", data_dir, "--orders", "0-3", "--max-seconds", "0.5", "--frames", frames});
    ASSERT_EQ(run.status, 0) << run.messages;

    const std::vector<int16_t> module = decoded_audio(plain);
    ASSERT_EQ(module.size(), size_t(240 * 735 * 2));
    const std::string wav = read_text(frames / "audio.wav");
    ASSERT_EQ(wav.size(), 44u + 30 * 735 * 4);
    EXPECT_EQ(std::memcmp(module.data(), wav.data() + 44, wav.size() - 44), 0)
        << "without --loudnorm the audio is not the module's own";

    const std::vector<int16_t> louder = decoded_audio(normalised);
    ASSERT_EQ(louder.size(), module.size());
    double xy = 0, xx = 0;
    for (size_t i = 0; i < module.size(); ++i) {
        xy += double(module[i]) * louder[i];
        xx += double(module[i]) * module[i];
    }
    const double gain = xy / xx;
    double residual = 0, energy = 0;
    for (size_t i = 0; i < module.size(); ++i) {
        residual += std::pow(louder[i] - gain * module[i], 2);
        energy += std::pow(double(louder[i]), 2);
    }
    EXPECT_GT(gain, 2.0) << "the module's audio is quiet; it should have been raised";
    EXPECT_LT(std::sqrt(residual / energy), 0.01) << "not one gain: the dynamics were changed";

    const RunResult measured = run_tool(
        "ffmpeg",
        {"-hide_banner", "-i", normalised.string(), "-map", "0:a", "-af", "ebur128=peak=true", "-f", "null", "-"});
    ASSERT_EQ(measured.status, 0) << measured.messages;
    const size_t summary = measured.messages.rfind("Summary:");
    ASSERT_NE(summary, std::string::npos) << measured.messages;
    const double integrated =
        std::strtod(measured.messages.c_str() + measured.messages.find("I:", summary) + 2, nullptr);
    const double peak = std::strtod(measured.messages.c_str() + measured.messages.find("Peak:", summary) + 5, nullptr);
    EXPECT_LE(integrated, -13.5);
    EXPECT_LE(peak, -0.9);
    EXPECT_TRUE(integrated >= -14.5 || peak >= -1.5)
        << "neither target reached: " << integrated << " LUFS, " << peak << " dBTP";
}

}  // namespace
