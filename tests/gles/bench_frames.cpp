// bench_frames: the frame time of each scene on one OpenGL path, for
// bench_gles.sh, which runs it built both ways (bench_frames_gl on Mesa's
// OpenGL 1.1, bench_frames_es on our layer over OpenGL ES) and prints the
// two side by side. A benchmark, not a test.
//
//   bench_frames DATA_DIR SCENE     prints "SCENE MEDIAN_MS CPU_MS DRAW_CALLS"
//
// As bench_scenes does it: the timeline replayed with demo-capture's music
// clock, the scene drawn offscreen at 640x480 at eight moments of its time on
// screen, three rounds after a warm-up, each frame draw_frame() up to
// glFinish() (the demo's path: what cannot change a pixel is skipped). The
// median wall time is printed, and the mean processor time a frame takes in
// all the process's threads (Mesa's rasteriser threads included), which a
// busy machine disturbs less. Draw calls are those the layer makes per frame
// (their mean); on OpenGL 1.1 they are not counted (-1). Main thread only.
// Failures: a message and exit status 1.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "driver/frame.h"
#include "driver/startup.h"
#include "geometry/mesh.h"
#include "geometry/visibility.h"
#include "music_clock.h"
#include "platform/offscreen/offscreen.h"
#include "scenes/scenes.h"
#include "state/demo_state.h"
#include "state/textures.h"
#include "state_sample.h"

#ifdef DEMO_GLES_LAYER
static long draw_calls() { return gl11_draw_calls(); }
#else
static long draw_calls() { return -1; }
#endif

// Processor time of the whole process so far, in milliseconds.
static double cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1.0e6;
}

int main(int argc, char** argv)
{
    if (argc != 3 || chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: bench_frames DATA_DIR SCENE\n");
        return 1;
    }
    const int scene = static_cast<int>(std::strtol(argv[2], nullptr, 10));
    std::string error;
    if (!music_clock_open("music.it", error)) {
        std::fprintf(stderr, "bench_frames: %s\n", error.c_str());
        return 1;
    }
    const std::vector<StateSample> states = record_states();
    if (!offscreen_open(640, 480)) {
        std::fprintf(stderr, "bench_frames: no offscreen context (EGL)\n");
        return 1;
    }
    reshape(640, 480);
    load_textures();
    build_grid();
    build_meshes();
    read_draw_all_from_environment();
    std::vector<size_t> frames;
    for (size_t k = 0; k < states.size(); ++k)
        if (states[k].scene_id == scene) frames.push_back(k);
    if (frames.empty()) {
        std::fprintf(stderr, "bench_frames: no scene %s\n", argv[2]);
        return 1;
    }
    constexpr int moments = 8, rounds = 3;
    std::vector<StateSample> chosen;
    for (int i = 0; i < moments; ++i) chosen.push_back(states[frames[(frames.size() - 1) * size_t(i) / (moments - 1)]]);
    put_state(chosen[0]);
    for (int i = 0; i < 3; ++i) {
        draw_frame();
        glFinish();
    }
    std::vector<double> times;
    const long calls_before = draw_calls();
    const double cpu_before = cpu_ms();
    for (int r = 0; r < rounds; ++r)
        for (const StateSample& m : chosen) {
            put_state(m);
            const auto t0 = std::chrono::steady_clock::now();
            draw_frame();
            glFinish();
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    const double cpu = (cpu_ms() - cpu_before) / double(times.size());
    const long calls = draw_calls() < 0 ? -1 : (draw_calls() - calls_before) / long(times.size());
    std::printf("%d %.2f %.2f %ld\n", scene, median(times), cpu, calls);
    offscreen_close();
    return 0;
}
