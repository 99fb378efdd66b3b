// bench_present: what showing the 640x480 picture on a 1920x1080 screen
// costs, offscreen (llvmpipe on a machine without a GPU).
//
// First the fixed cost of one frame's presentation on its own: the borders
// cleared and the 640x480 framebuffer scaled into the centred 1440x1080
// rectangle (present_begin and present_end, up to glFinish). Then each scene,
// at eight moments of its time on screen replayed from the timeline (as the
// scene benchmark does), three ways side by side, the eight frames of each way
// in turn for three rounds, so that a change of load touches all three alike:
//     640x480      drawn straight into a 640x480 window;
//     1920x1080    drawn into the framebuffer and scaled (what the demo does);
//     direct       drawn straight into the centred 1440x1080 rectangle of the
//                  1920x1080 window (without the framebuffer).
// A frame is timed up to glFinish(); the buffer swap, the same for every way
// on a given screen, is left out. Medians in ms, and whether the scaled frame
// stays within the 640x480 frame plus the fixed cost. The load average is
// printed with the figures. Run from data/ (or give the data directory):
//     cd data && ../build/tests/bench_present
// Main thread only. Failures: a message and exit status 1 (no EGL, no music,
// no framebuffer objects).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "driver/frame.h"
#include "driver/present.h"
#include "driver/startup.h"
#include "geometry/mesh.h"
#include "music_clock.h"
#include "platform/offscreen/offscreen.h"
#include "scenes/scenes.h"
#include "state/demo_state.h"
#include "state/textures.h"
#include "state_sample.h"

namespace {

constexpr int screen_width = 1920, screen_height = 1080;
constexpr int moments_per_scene = 8;
constexpr int rounds = 3;
constexpr int fixed_cost_frames = 60;

const char* scene_names[11] = {"",          "title", "field",  "frames", "wheels", "rows",
                               "greetings", "chaos", "tunnel", "globe",  "finale"};

double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string load_average()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// The three ways of drawing a frame.
enum Way { window_640, scaled_1920, direct_1920, ways };

// Draws a frame at each moment the given way, after one frame untimed (the
// framebuffer may be new), and adds each frame's time up to glFinish.
void time_frames(Way way, const std::vector<StateSample>& moments, std::vector<double>& times)
{
    if (way == direct_1920) {
        present_close();  // no framebuffer: straight into the centred rectangle
        reshape(screen_width, screen_height);
    } else {
        present_open();
        reshape(way == window_640 ? 640 : screen_width, way == window_640 ? 480 : screen_height);
    }
    for (size_t i = 0; i <= moments.size(); ++i) {
        put_state(moments[i == 0 ? 0 : i - 1]);
        glFinish();
        const double start = now_ms();
        present_begin();
        draw_frame();
        present_end();
        glFinish();
        if (i > 0) times.push_back(now_ms() - start);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && chdir(argv[1]) != 0) {
        std::fprintf(stderr, "bench_present: cannot enter %s\n", argv[1]);
        return 1;
    }
    std::string error;
    if (!music_clock_open("music.it", error)) {
        std::fprintf(stderr, "bench_present: %s (run it from data/)\n", error.c_str());
        return 1;
    }
    const std::vector<StateSample> states = record_states();

    if (!offscreen_open(screen_width, screen_height)) {
        std::fprintf(stderr, "bench_present: no offscreen OpenGL context (EGL)\n");
        return 1;
    }
    load_textures();
    build_grid();
    build_meshes();
    if (!present_open()) {
        std::fprintf(stderr, "bench_present: no framebuffer objects\n");
        return 1;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::printf("%s; load average %s\n\n", renderer ? renderer : "?", load_average().c_str());

    // 1. The fixed cost: a frame in the framebuffer, presented again and again.
    reshape(screen_width, screen_height);
    put_state(states[states.size() / 2]);
    present_begin();
    draw_frame();
    present_end();
    std::vector<double> fixed;
    for (int i = 0; i < fixed_cost_frames + 5; ++i) {
        glFinish();
        const double start = now_ms();
        present_begin();
        present_end();
        glFinish();
        if (i >= 5) fixed.push_back(now_ms() - start);
    }
    const double fixed_ms = median(fixed);
    std::printf("scaling and presenting at %dx%d on its own: %.2f ms a frame (median of %d)\n\n", screen_width,
                screen_height, fixed_ms, fixed_cost_frames);

    // 2. Each scene, three ways side by side.
    std::printf("scene          640x480  1920x1080   extra  within | direct 1920x1080  (ms, median)\n");
    int beyond = 0, scenes = 0;
    for (int scene = 1; scene <= 10; ++scene) {
        std::vector<size_t> frames;
        for (size_t k = 0; k < states.size(); ++k)
            if (states[k].scene_id == scene) frames.push_back(k);
        if (frames.empty()) continue;
        std::vector<StateSample> moments;
        for (int i = 0; i < moments_per_scene; ++i)
            moments.push_back(states[frames[(frames.size() - 1) * size_t(i) / (moments_per_scene - 1)]]);
        std::vector<double> times[ways];
        for (int r = 0; r < rounds; ++r)
            for (int way = 0; way < ways; ++way) time_frames(Way(way), moments, times[way]);
        const double small = median(times[window_640]), scaled = median(times[scaled_1920]);
        const double direct = median(times[direct_1920]);
        const bool within = scaled <= small + fixed_ms;
        beyond += !within;
        ++scenes;
        std::printf("%2d %-10s %8.2f %10.2f %7.2f %7s | %8.2f\n", scene, scene_names[scene], small, scaled,
                    scaled - small, within ? "yes" : "NO", direct);
    }
    std::printf("\n%d of %d scenes beyond their 640x480 time plus the fixed cost; load average %s\n", beyond, scenes,
                load_average().c_str());
    present_close();
    offscreen_close();
    return 0;
}
