// frame_run.cpp: the second pass: frames drawn with the demo's code. See
// frame_run.h. Capture main thread.
#include "frame_run.h"

#include <GL/gl.h>

#include "driver/frame.h"
#include "music_clock.h"
#include "picture.h"
#include "progress.h"
#include "staged_output.h"
#include "state/demo_state.h"

namespace {

// What a frame that is not drawn still changes for the frames after it.
// The twinkles' calls run for their alphas; a scissor box of no pixels
// spares the rasteriser their cards, which a large picture makes costly.
void pass_frame()
{
    choose_twinkle();
    if (relaxed(demo_state.scene_id) == 10) return;
    glScissor(0, 0, 0, 0);
    glEnable(GL_SCISSOR_TEST);
    draw_twinkles();
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace

bool run_frames(const std::string& music_path, const std::vector<int64_t>& wanted, frame_sink sink, void* output,
                const char* task, std::string& error)
{
    if (!music_clock_open(music_path, error)) return false;
    progress_start(task, int64_t(wanted.size()));
    size_t next = 0;
    for (int64_t k = 0; next < wanted.size(); ++k) {
        if (interrupted) {
            error = "interrupted";
            return false;
        }
        if (!music_clock_reach_frame(k)) {
            error = "the timeline ended before frame " + std::to_string(wanted[next]);
            return false;
        }
        const int scene = relaxed(demo_state.scene_id);
        if (k != wanted[next]) {
            pass_frame();
            if (next == 0) progress_update(0, int(music_clock_order()), scene);
            continue;
        }
        draw_frame();
        glFinish();
        const std::vector<uint8_t> picture = read_picture();
        if (!sink(output, k, int64_t(next), picture, scene, error)) return false;
        ++next;
        progress_update(int64_t(next), int(music_clock_order()), scene, next == wanted.size());
    }
    progress_finish();
    if (interrupted) error = "interrupted";
    return !interrupted;
}
