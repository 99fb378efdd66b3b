// test_gles_layer.cpp: our OpenGL 1.1 layer on OpenGL ES (src/gles/) against
// Mesa's OpenGL 1.1, both on llvmpipe.
//
// Each comparison runs the same program built both ways and compares the
// pictures: the mean absolute difference of each colour channel at most 0.5
// levels of 255, and at least 99.5 % of the pixels within 2 levels in every
// channel. The small drawings of gles/gl11_parts.cpp show one behaviour each
// (lighting, shading, the quad's diagonal, current values, clamping, texture
// edge and texture 0, scissor, depth and culling) and its state queries,
// which must agree exactly; the whole demo is compared at a table of moments
// of every scene through demo-capture and demo-capture-es (--stills, --at).
// The worst frame and its difference image (each channel's difference times
// 16) are written to gles_worst_*.png in the build directory.
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/offscreen/offscreen.h"
#include "platform/png/png_write.h"
#include "platform/process/process_end.h"  // DEMO_SANITIZED

namespace fs = std::filesystem;

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

bool read_png(const fs::path& path, Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) != 0;
}

struct Difference {
    double mean[3] = {0, 0, 0};  // per colour channel, in levels
    double within = 0;           // fraction of pixels within 2 levels in every colour channel
    bool same_size = false;
    double worst_mean() const { return std::max(mean[0], std::max(mean[1], mean[2])); }
    bool passes() const { return same_size && worst_mean() <= 0.5 && within >= 0.995; }
};

// Colour channels only: the alpha left in the framebuffer is not shown.
Difference compare(const Picture& a, const Picture& b, std::vector<uint8_t>* image = nullptr)
{
    Difference d;
    d.same_size = a.width == b.width && a.height == b.height && !a.rgba.empty() && a.rgba.size() == b.rgba.size();
    if (!d.same_size) return d;
    const size_t pixels = a.rgba.size() / 4;
    long sums[3] = {0, 0, 0}, close = 0;
    if (image) image->assign(a.rgba.size(), 255);
    for (size_t i = 0; i < pixels; ++i) {
        int largest = 0;
        for (int c = 0; c < 3; ++c) {
            const int e = std::abs(a.rgba[i * 4 + c] - b.rgba[i * 4 + c]);
            sums[c] += e;
            largest = std::max(largest, e);
            if (image) (*image)[i * 4 + c] = static_cast<uint8_t>(std::min(255, e * 16));
        }
        if (largest <= 2) ++close;
    }
    for (int c = 0; c < 3; ++c) d.mean[c] = double(sums[c]) / double(pixels);
    d.within = double(close) / double(pixels);
    return d;
}

std::string describe(const Difference& d)
{
    char text[160];
    std::snprintf(text, sizeof text, "mean |diff| R %.3f G %.3f B %.3f levels, %.3f %% of pixels within 2", d.mean[0],
                  d.mean[1], d.mean[2], d.within * 100.0);
    return text;
}

// Runs program with arguments in directory (no shell); its exit status.
int run(const std::string& program, const std::vector<std::string>& arguments, const fs::path& directory)
{
    std::vector<std::string> all = {program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (failed || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

fs::path fresh_dir(const std::string& name)
{
    fs::path dir = fs::path(DEMO_BINARY_DIR) / "gles_test" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(GlesLayer, PartsMatchMesa)
{
    const fs::path gl = fresh_dir("parts_gl"), es = fresh_dir("parts_es");
    const std::string tests = std::string(DEMO_BINARY_DIR) + "/tests/";
    ASSERT_EQ(run(tests + "gl11_parts_gl", {gl.string()}, gl), 0);
    ASSERT_EQ(run(tests + "gl11_parts_es", {es.string()}, es), 0);
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(gl)) {
        if (entry.path().extension() != ".png") continue;
        Picture a, b;
        ASSERT_TRUE(read_png(entry.path(), a));
        ASSERT_TRUE(read_png(es / entry.path().filename(), b)) << entry.path().filename();
        const Difference d = compare(a, b);
        EXPECT_TRUE(d.passes()) << entry.path().stem().string() << ": " << describe(d);
        ++compared;
    }
    EXPECT_GT(compared, 0);
    const std::string queries = read_text(gl / "queries.txt");
    EXPECT_FALSE(queries.empty());
    EXPECT_EQ(read_text(es / "queries.txt"), queries);
}

TEST(GlesLayer, SceneMomentsMatchMesa)
{
    const fs::path data = fs::path(DEMO_SOURCE_DIR) / "data";
    // Seconds after each cut: the first frame under the veil, the veil fading,
    // two moments of the scene itself, and the veil coming back before the
    // next cut (the title's light layers, the tunnel's rings crossing the near
    // and far planes, the globe's moving light and the finale's flash fall in
    // these frames).
    // Under a sanitizer, where the layer's use of memory is the point and
    // each moment takes minutes, two of them: the veil fading and the scene.
#ifdef DEMO_SANITIZED
    const char* moments[] = {"0.6", "5"};
#else
    const char* moments[] = {"0", "0.6", "2.5", "5", "7.6"};
#endif
    double worst_score = -1;
    std::string worst_name;
    Picture worst_gl, worst_es;
    // One pass of each program draws every moment: --at once per moment.
    const fs::path gl = fresh_dir("stills_gl"), es = fresh_dir("stills_es");
    std::vector<std::string> arguments_gl{"--stills", (gl / "s").string(), "--quiet"};
    std::vector<std::string> arguments_es{"--stills", (es / "s").string(), "--quiet"};
    for (const char* at : moments) {
        arguments_gl.insert(arguments_gl.end(), {"--at", at});
        arguments_es.insert(arguments_es.end(), {"--at", at});
    }
    const std::string bin = DEMO_BINARY_DIR;
    ASSERT_EQ(run(bin + "/demo-capture", arguments_gl, data), 0);
    ASSERT_EQ(run(bin + "/demo-capture-es", arguments_es, data), 0);
    for (const char* at : moments) {
        for (int scene = 0; scene < 10; ++scene) {
            // NN_scene_S_at_T.png: NN the place in play order.
            const std::string place = (scene < 9 ? "0" : "") + std::to_string(scene + 1) + "_";
            const std::string moment = std::string("_at_") + at + ".png";
            std::string name;
            for (const auto& entry : fs::directory_iterator(gl / "s")) {
                const std::string file = entry.path().filename().string();
                if (file.rfind(place, 0) == 0 && file.size() > moment.size() &&
                    file.compare(file.size() - moment.size(), moment.size(), moment) == 0)
                    name = file;
            }
            ASSERT_FALSE(name.empty()) << "still " << scene + 1 << " at " << at;
            Picture a, b;
            ASSERT_TRUE(read_png(gl / "s" / name, a));
            ASSERT_TRUE(read_png(es / "s" / name, b)) << name;
            const Difference d = compare(a, b);
            EXPECT_TRUE(d.passes()) << name << " at " << at << " s: " << describe(d);
            const double score = d.worst_mean() + (1.0 - d.within) * 100.0;
            if (score > worst_score) {
                worst_score = score;
                worst_name = name + " at " + at + " s: " + describe(d);
                worst_gl = a;
                worst_es = b;
            }
        }
    }
    fs::remove_all(gl);
    fs::remove_all(es);
    std::vector<uint8_t> image;
    compare(worst_gl, worst_es, &image);
    const std::string out = std::string(DEMO_BINARY_DIR) + "/gles_worst_";
    write_png_rgba((out + "difference.png").c_str(), worst_gl.width, worst_gl.height, image);
    write_png_rgba((out + "gl.png").c_str(), worst_gl.width, worst_gl.height, worst_gl.rgba);
    write_png_rgba((out + "es.png").c_str(), worst_es.width, worst_es.height, worst_es.rgba);
    std::printf("worst frame: %s\n", worst_name.c_str());
}

}  // namespace
