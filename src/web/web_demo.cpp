// web_demo.cpp: the demo in a web page: the entry points that the page's
// script (web/demo_page.js) calls on the main thread.
//
// web_open makes the WebGL context on the page's canvas (no alpha: blending
// leaves the destination's alpha below 1 and the page would show through; no
// antialiasing, as on the desktop), sizes it, loads the 25 textures with our
// PNG loader from the files packed with the page, builds the fixed geometry
// and sets the fixed OpenGL state. web_set_size draws the frames from then on
// at another size: the canvas's drawing buffer and the viewport, the picture
// the same, as demo-capture --size draws it (the canvas is cleared). web_reset
// starts a play afresh (scene 1, clocks 0, twinkles and rand() as at start).
// web_restore builds what lived in the context again once the browser has
// restored a lost one (the page calls it on webglcontextrestored).
// web_reach hands over a row the music entered; web_tick runs one 20 ms tick
// of the timeline on the rows handed over since the last; web_draw draws a
// frame (the browser shows it when the script returns); web_pass only
// advances what a frame advances (capture mode, frames not drawn). The script
// asks web_scene and web_ended after each call.
//
// Failures: web_open and web_restore return 0 when the browser gives no
// WebGL context; a
// texture that fails to load stays 0 and draws untextured, as on the desktop.
// Sizes are the caller's to check (4:3, within the driver's limits).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <GL/gl.h>

#include <algorithm>

#include "driver/fixed_state.h"
#include "driver/frame.h"
#include "driver/timeline.h"
#include "geometry/mesh.h"
#include "gles/gl11.h"
#include "platform/process/glibc_rand.h"
#include "scenes/scenes.h"
#include "state/demo_state.h"
#include "state/textures.h"
#include "web/web_platform.h"

extern "C" void web_set_size(int width, int height);

namespace {

int webgl_version = 0;  // the context's: 2 or 1; written by make_context only

void catch_end(int) { web_end_reached = true; }

bool keep_buffer = false;                        // capture mode: the canvas is read after a draw
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl_context = 0;  // the canvas's context, made by make_context

// Makes the WebGL context on the canvas and makes it current: WebGL 2
// (OpenGL ES 3), where the layer draws one-colour primitives from a flat
// varying; WebGL 1 (OpenGL ES 2) otherwise. False when there is neither.
bool make_context()
{
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = false;
    attributes.depth = true;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.premultipliedAlpha = false;
    attributes.preserveDrawingBuffer = keep_buffer;
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0) {
        attributes.majorVersion = 1;
        context = emscripten_webgl_create_context("#canvas", &attributes);
    }
    if (context <= 0) return false;
    gl_context = context;
    webgl_version = attributes.majorVersion;
    emscripten_webgl_make_context_current(context);
    return true;
}

// What lives in the context: the layer's state, the textures, the size and
// the fixed OpenGL state.
void build_gl_state(int width, int height)
{
    gl11_reset();  // the layer starts from OpenGL's initial state in this context
    load_textures();
    web_set_size(width, height);
    set_fixed_state();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void web_set_size(int width, int height)
{
    emscripten_set_canvas_element_size("#canvas", width, height);
    glViewport(0, 0, width, height);
}

EMSCRIPTEN_KEEPALIVE int web_open(int keep_drawing_buffer, int width, int height)
{
    keep_buffer = keep_drawing_buffer != 0;
    if (!make_context()) return 0;
    build_gl_state(width, height);
    build_grid();
    build_meshes();
    timeline_end = catch_end;
    return 1;
}

// After the browser has restored a lost context: every GL object of the old
// one is gone, so the context is made again on the canvas and the layer's
// programs and buffers, the textures and the fixed state are built anew. The
// timeline, the twinkles and rand() are untouched: the next frame is the
// moment's. Returns 0 when no context can be made.
EMSCRIPTEN_KEEPALIVE int web_restore(int width, int height)
{
    if (gl_context > 0) emscripten_webgl_destroy_context(gl_context);
    gl_context = 0;
    if (!make_context()) return 0;
    build_gl_state(width, height);
    return 1;
}

EMSCRIPTEN_KEEPALIVE void web_reset()
{
    reset_timeline();
    glibc_rand_seed(1);
    std::fill(twinkle_alpha, twinkle_alpha + twinkle_columns, 0.0f);
    twinkle_index = 0;
    web_end_reached = false;
    web_forget_positions();
}

EMSCRIPTEN_KEEPALIVE void web_reach(int order, int row)
{
    web_reach_position(music_position(uint32_t(order), uint32_t(row)));
}

EMSCRIPTEN_KEEPALIVE void web_tick() { tick(); }

// The layer draws what it collected at the flush; the browser shows the
// canvas when the script returns.
EMSCRIPTEN_KEEPALIVE void web_draw()
{
    draw_frame();
    glFlush();
}

// As a frame that is drawn: the twinkle's column is chosen and the twinkle
// rows' alphas advance (their cards fall outside a scissor box of no pixels).
EMSCRIPTEN_KEEPALIVE void web_pass()
{
    choose_twinkle();
    if (relaxed(demo_state.scene_id) == 10) return;
    glScissor(0, 0, 0, 0);
    glEnable(GL_SCISSOR_TEST);
    draw_twinkles();
    glDisable(GL_SCISSOR_TEST);
    glFlush();
}

EMSCRIPTEN_KEEPALIVE int web_webgl_version() { return webgl_version; }
EMSCRIPTEN_KEEPALIVE int web_scene() { return relaxed(demo_state.scene_id); }
EMSCRIPTEN_KEEPALIVE int web_ended() { return web_end_reached ? 1 : 0; }
}
