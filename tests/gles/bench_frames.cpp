// bench_frames: the frame time of each scene on one OpenGL path, for
// bench_gles.sh, which runs it built both ways (bench_frames_gl on Mesa's
// OpenGL 1.1, bench_frames_es on our layer over OpenGL ES) and prints the
// two side by side. A benchmark, not a test.
//
//   bench_frames DATA_DIR SCENE     prints "SCENE MEDIAN_MS DRAW_CALLS"
//
// As bench_scenes does it: the timeline replayed with demo-capture's music
// clock, the scene drawn offscreen at 640x480 at eight moments of its time on
// screen, three rounds after a warm-up, each frame draw_frame() up to
// glFinish() (the demo's path: what cannot change a pixel is skipped). Draw
// calls are those the layer makes per frame (its mean); on OpenGL 1.1 the
// column shows glBegin/glEnd pairs per frame are not counted (-1). Main
// thread only. Failures: a message and exit status 1.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "driver/frame.h"
#include "driver/startup.h"
#include "geometry/mesh.h"
#include "geometry/visibility.h"
#include "music_clock.h"
#include "platform/offscreen.h"
#include "scenes/scenes.h"
#include "state/demo_state.h"
#include "state/textures.h"
#include "state_sample.h"

#ifdef DEMO_GLES_LAYER
static long draw_calls() { return gl11_draw_calls(); }
#else
static long draw_calls() { return -1; }
#endif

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
    for (int r = 0; r < rounds; ++r)
        for (const StateSample& m : chosen) {
            put_state(m);
            const auto t0 = std::chrono::steady_clock::now();
            draw_frame();
            glFinish();
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    const long calls = draw_calls() < 0 ? -1 : (draw_calls() - calls_before) / long(times.size());
    std::printf("%d %.2f %ld\n", scene, median(times), calls);
    offscreen_close();
    return 0;
}
