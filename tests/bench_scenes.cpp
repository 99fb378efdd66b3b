// bench_scenes: how long each of the ten scenes takes to draw, offscreen at
// 640x480 (llvmpipe on a machine without a GPU), slowest scene first.
//
// The clock values are the demo's own: the timeline is replayed with the
// music clock of demo-capture (music decoded in step, a tick per 20 ms), and
// each scene is drawn at eight moments spread over its time on screen, three
// rounds each after a warm-up. A frame is draw_frame() up to glFinish() (the
// swap and any read-back left out). Every frame is timed twice, alternately:
// drawing everything (draw_all set, the literal path) and skipping what cannot
// change a pixel (what the demo does); the medians of both are printed, the
// skipping path's with the frames per second it allows. With DEMO_DRAW_ALL=1
// both timings draw everything. A second pass draws the frame, on the path
// the demo takes, in its three stages with glFinish() after each: background
// (clear, lights, cloud layer), the scene, the overlays (veil, twinkles,
// letterbox), to show where the time goes. Run from data/ (or give the data
// directory as the first argument; scene numbers after it limit the run):
//     cd data && ../build/tests/bench_scenes
//     valgrind --tool=callgrind --collect-atstart=no --toggle-collect=draw_frame
//         ../build/tests/bench_scenes . 2      (where the field's time goes)
// Main thread only. Failures: a message and exit status 1 (no EGL, no music).
#include <unistd.h>

#include <algorithm>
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
#include "platform/offscreen/offscreen.h"
#include "scenes/scenes.h"
#include "state/demo_state.h"
#include "state/textures.h"
#include "state_sample.h"

namespace {

struct SceneResult {
    int scene;
    double literal_ms, frame_ms, background_ms, scene_ms, overlay_ms;  // frame_ms: the demo's path
};

const char* scene_names[11] = {"",          "title", "field",  "frames", "wheels", "rows",
                               "greetings", "chaos", "tunnel", "globe",  "finale"};

constexpr int moments_per_scene = 8;
constexpr int rounds = 3;

double now_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void draw_whole_frame()
{
    draw_frame();
    glFinish();
}

}  // namespace

int main(int argc, char** argv)
{
    bool chosen[11] = {};
    bool any_chosen = false;
    for (int i = 2; i < argc; ++i) {
        const long scene = std::strtol(argv[i], nullptr, 10);
        if (scene < 1 || scene > 10) {
            std::fprintf(stderr, "bench_scenes: scenes are 1 to 10, not '%s'\n", argv[i]);
            return 1;
        }
        chosen[scene] = any_chosen = true;
    }
    if (argc > 1 && chdir(argv[1]) != 0) {
        std::fprintf(stderr, "bench_scenes: cannot enter %s\n", argv[1]);
        return 1;
    }
    std::string error;
    if (!music_clock_open("music.it", error)) {
        std::fprintf(stderr, "bench_scenes: %s (run it from data/)\n", error.c_str());
        return 1;
    }
    // The demo's states, frame by frame, from the start to the end.
    const std::vector<StateSample> states = record_states();

    if (!offscreen_open(640, 480)) {
        std::fprintf(stderr, "bench_scenes: no offscreen OpenGL context (EGL)\n");
        return 1;
    }
    reshape(640, 480);
    load_textures();
    build_grid();
    build_meshes();
    read_draw_all_from_environment();
    const bool literal_only = draw_all;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::printf("%s, 640x480, %zu frames of timeline, %d moments x %d rounds per scene\n\n", renderer ? renderer : "?",
                states.size(), moments_per_scene, rounds);

    std::vector<SceneResult> results;
    for (int scene = 1; scene <= 10; ++scene) {
        if (any_chosen && !chosen[scene]) continue;
        std::vector<size_t> frames;
        for (size_t k = 0; k < states.size(); ++k)
            if (states[k].scene_id == scene) frames.push_back(k);
        if (frames.empty()) continue;
        std::vector<StateSample> moments;
        for (int i = 0; i < moments_per_scene; ++i)
            moments.push_back(states[frames[(frames.size() - 1) * size_t(i) / (moments_per_scene - 1)]]);

        put_state(moments[0]);
        for (int i = 0; i < 3; ++i) draw_whole_frame();  // warm-up
        std::vector<double> literal, frame, background, scene_part, overlays;
        for (int r = 0; r < rounds; ++r)
            for (const StateSample& m : moments) {
                put_state(m);
                draw_all = true;
                double t0 = now_ms();
                draw_whole_frame();
                literal.push_back(now_ms() - t0);
                draw_all = literal_only;
                t0 = now_ms();
                draw_whole_frame();
                frame.push_back(now_ms() - t0);
            }
        for (int r = 0; r < rounds; ++r)
            for (const StateSample& m : moments) {
                put_state(m);
                const double t0 = now_ms();
                begin_frame();
                glFinish();
                const double t1 = now_ms();
                const bool finale = draw_scene();
                glFinish();
                const double t2 = now_ms();
                if (!(finale && relaxed(demo_state.scene_id) == 10)) {
                    draw_cloud_veil();
                    draw_twinkles();
                }
                draw_letterbox();
                glFinish();
                const double t3 = now_ms();
                background.push_back(t1 - t0);
                scene_part.push_back(t2 - t1);
                overlays.push_back(t3 - t2);
            }
        results.push_back(
            {scene, median(literal), median(frame), median(background), median(scene_part), median(overlays)});
    }
    std::sort(results.begin(), results.end(),
              [](const SceneResult& a, const SceneResult& b) { return a.literal_ms > b.literal_ms; });

    std::printf("frame ms: all drawn (DEMO_DRAW_ALL=1) | %s\n\n",
                literal_only ? "all drawn as well (DEMO_DRAW_ALL=1)"
                             : "skipping what cannot change a pixel (the demo's path)");
    std::printf("scene              all drawn  skipping     fps   | background  scene  overlays (ms, staged)\n");
    int short_of_60 = 0;
    for (const SceneResult& r : results) {
        std::printf("%2d %-12s %10.2f %9.2f %8.1f %s | %8.2f %7.2f %7.2f\n", r.scene, scene_names[r.scene],
                    r.literal_ms, r.frame_ms, 1000.0 / r.frame_ms, r.frame_ms > 1000.0 / 60.0 ? "*" : " ",
                    r.background_ms, r.scene_ms, r.overlay_ms);
        short_of_60 += r.frame_ms > 1000.0 / 60.0;
    }
    std::printf("\n%d of %zu scenes below 60 fps (marked *)\n", short_of_60, results.size());
    offscreen_close();
    return 0;
}
