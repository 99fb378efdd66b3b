// capture_run.h: what the tests of demo-capture share: the program run with
// arguments (no shell), the tools it relies on (ffmpeg, ffprobe), PNG and
// audio read back, picture comparisons, and a fixture giving each test
// program a fresh temporary directory with the short timing module as
// music.it beside the demo's images.
#pragma once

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

inline const std::string capture_program = DEMO_BINARY_DIR "/demo-capture";

inline fs::path work_dir;  // a fresh temporary directory for the whole suite
inline fs::path data_dir;  // music.it (the timing module) and imgz/

struct RunResult {
    int status;  // exit status, or 128 + signal
    std::string messages;
};

// Starts `program` (a path, or a name looked up on PATH) with `arguments`,
// its standard output and error into `messages`; `path_variable` replaces
// PATH in its environment when given. No shell is involved.
inline pid_t start_program(const std::string& program, const std::vector<std::string>& arguments,
                           const fs::path& messages, const char* path_variable = nullptr)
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

inline pid_t start_capture(const std::vector<std::string>& arguments, const fs::path& messages,
                           const char* path_variable = nullptr)
{
    return start_program(capture_program, arguments, messages, path_variable);
}

inline std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline RunResult wait_capture(pid_t pid, const fs::path& messages)
{
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return {-1, "not started"};
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return {code, read_text(messages)};
}

inline RunResult run_capture(const std::vector<std::string>& arguments, const char* path_variable = nullptr)
{
    const fs::path messages = work_dir / "messages.txt";
    return wait_capture(start_capture(arguments, messages, path_variable), messages);
}

inline std::vector<std::string> names_in(const fs::path& dir)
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

inline Picture read_png(const fs::path& path)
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

// How many pixels are not fully opaque (alpha below 255).
inline size_t not_opaque(const Picture& picture)
{
    size_t count = 0;
    for (size_t i = 3; i < picture.rgba.size(); i += 4) count += picture.rgba[i] != 255;
    return count;
}

// Share of pixels whose colour differs by more than 8 in some channel.
inline double share_different(const Picture& a, const Picture& b)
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
inline double music_seconds(int first, int after)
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

inline uint32_t little_u32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(bytes[at + size_t(i)]);
    return v;
}

// Runs a tool (ffprobe, ffmpeg) and gives what it printed.
inline RunResult run_tool(const std::string& program, const std::vector<std::string>& arguments)
{
    const fs::path messages = work_dir / "tool_messages.txt";
    return wait_capture(start_program(program, arguments, messages), messages);
}

// ffprobe's view of a file's streams and container, one "key=value|..."
// line per stream.
inline std::string probe(const fs::path& file)
{
    const std::string entries = std::string("stream=codec_name,profile,width,height,pix_fmt,r_frame_rate,") +
        "sample_rate,nb_frames,color_space:format=format_name";
    const RunResult run =
        run_tool("ffprobe", {"-v", "error", "-show_entries", entries, "-of", "compact", file.string()});
    return run.status == 0 ? run.messages : "ffprobe failed: " + run.messages;
}

// The audio of a file decoded to 16-bit stereo samples at 44100 Hz.
inline std::vector<int16_t> decoded_audio(const fs::path& file)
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
inline double psnr(const Picture& a, const Picture& b)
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
inline double roughness(const Picture& p)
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
