// visibility.h: when a draw can be left out because it cannot change a pixel.
//
// An object is skipped only when it provably produces no fragment, or only
// fragments that change nothing:
//   - blend_changes_nothing: a blended draw whose lit, clamped alpha is 0 with
//     the depth test off leaves colour and depth as they were;
//   - outside_view: an object whose bounding sphere lies wholly outside the
//     view volume (near, far and the four side planes) is clipped away whole.
// A caller that skips an object still makes the state-setting calls that a
// later draw relies on (colour, bound texture, texture coordinate, normal:
// see skip_quad, skip_box and skip_prism), so the OpenGL state after it is the
// one that drawing it leaves. With draw_all set both tests answer "draw", and
// every object is sent as written. Main thread only (the one that owns the
// context); nothing here can fail.
#pragma once

// true: draw everything (the literal path); false: skip what cannot change a
// pixel. Starts true, so a program that never calls
// read_draw_all_from_environment (the tests) draws everything; the demo, the
// capture program and the benchmark call it at start-up. Written by that call,
// and by tests and the benchmark comparing both paths; main thread.
extern bool draw_all;

// draw_all := the environment variable DEMO_DRAW_ALL is exactly "1".
void read_draw_all_from_environment();

// True when a draw in the current colour, whose alpha argument was `alpha`
// (a byte b passed as b / 255), can change neither a colour nor a depth value
// under the current OpenGL state: skipping on, alpha <= 0, blending on with
// source alpha and one minus source alpha, depth and stencil tests off, the
// alpha reaching the blend being that colour's clamped alpha (lighting off, or
// colour material tracking the front diffuse with one-sided lighting), times
// the texel's alpha where a texture modulates it.
bool blend_changes_nothing(float alpha);

// The six planes of the view volume in the object coordinates of the
// model-view matrix current when they were loaded, each scaled so that its
// value at a point is the point's distance from it, positive inside.
struct ViewPlanes {
    float plane[6][4];
};

// Loads the planes of the current projection and model-view matrices (does
// nothing when draw_all is set).
void load_view_planes(ViewPlanes& view);

// True when the sphere of `radius` about (x, y, z), in the coordinates the
// planes were loaded in, lies wholly outside one of them by more than a margin
// that covers single-precision rounding here and in OpenGL's own transform.
// Always false when draw_all is set.
bool outside_view(const ViewPlanes& view, float x, float y, float z, float radius);
