// The offscreen room (platform/offscreen/): OpenGL contexts without a
// display, over EGL, for the tests and tools only (never linked into the
// demo). offscreen.h, this header, is its interface; offscreen_egl.h the EGL
// steps it shares with the OpenGL ES back end (gles/egl/).
//
// offscreen.h: OpenGL without a display, for tests and tools.
//
// offscreen_open makes a width x height OpenGL context with Mesa's EGL
// (surfaceless platform, llvmpipe, compatibility profile, RGBA with depth, no
// window) and makes it current on the calling thread, in OpenGL's initial
// state: a caller that draws the demo's pictures applies reshape(width,
// height) itself. Every other call needs that context current on the calling
// thread. Failures: offscreen_open returns false (no EGL, no
// suitable config); nothing else is reported.
#pragma once

#include <cstdint>
#include <vector>

bool offscreen_open(int width, int height);
void offscreen_close();

// Runs draw() into the offscreen colour buffer and returns its pixels, RGBA,
// 8 bits a channel, top row first (as a picture is stored). Nothing is cleared
// first: draw() clears what it needs, as display does.
std::vector<uint8_t> offscreen_render(void (*draw)());

// Reads the current colour buffer, RGBA, top row first.
std::vector<uint8_t> offscreen_read_pixels();

// The size of the open context's picture; 0 when none is open.
int offscreen_width();
int offscreen_height();

// One primitive as OpenGL's feedback mode reports it (GL_3D_COLOR): its type
// (GL_POLYGON_TOKEN, GL_LINE_TOKEN, ...) and its vertices in window
// coordinates with their colours after lighting and clamping.
struct FeedbackVertex {
    float x, y, z;
    float r, g, b, a;
};
struct FeedbackPrimitive {
    int token;
    std::vector<FeedbackVertex> vertices;
    float value;  // the marker of a GL_PASS_THROUGH_TOKEN (no vertices); else 0
};

// Runs draw() in feedback mode (nothing is rasterised) and returns what it
// would draw: only primitives that survive culling and clipping appear. When
// the buffer overflows it is enlarged and draw() runs again, so draw() must
// give the same primitives each time it runs.
std::vector<FeedbackPrimitive> offscreen_feedback(void (*draw)());
