// present.h: the 640x480 picture on a window of any size.
//
// The demo's picture is 640x480. Where the window has that size frames are
// drawn straight into it. Where it has another (the display mode did not
// switch and a full-screen window took its place), each frame is drawn into an
// offscreen 640x480 framebuffer, colour and 24-bit depth like the window's,
// and then scaled with linear filtering into the largest centred 4:3
// rectangle of the window, black around it: the picture a monitor shows of a
// 640x480 mode, at the cost of 640x480 drawing plus one scaling pass.
//
// All on the main thread (or a test's thread that owns the context).
// present_open makes the framebuffer once, with the window's context current;
// where the driver has no framebuffer objects nothing is made, it returns
// false and frames are drawn straight into the centred rectangle of the
// window instead. Nothing is remade when the window's size changes. On a
// software renderer, with a window whose server offers XRender and MIT-SHM,
// present_open also prepares the server's scaling, which then replaces the
// OpenGL blit and the swap; on a hardware renderer it asks GLX for a swap
// interval of 1 (platform/gl/present_choice.h). A protocol error on those
// optional requests leaves the blit and the driver's swap interval.
#pragma once

#include <GL/gl.h>

struct PictureRect {
    int x, y, width, height;
};

// The framebuffer and its two renderbuffers; all 0 while none was made.
// Written by present_open and present_close only.
extern GLuint picture_framebuffer, picture_colour, picture_depth;

// Whether the framebuffer holds the picture top row first (drawn with the
// clip origin at the upper left, as the driver rasterises into a window).
// Written by present_open and present_close only.
extern bool picture_top_row_first;

// Makes the 640x480 framebuffer in the current context; false (and nothing
// made) when the driver lacks framebuffer objects. Once, before the first
// frame_viewport.
bool present_open();

// Deletes the framebuffer (its context must be current) and draws straight
// into the window again, so that a test or tool can open another context.
void present_close();

// The largest 4:3 rectangle that fits a width x height window, centred; at
// least 1x1.
PictureRect centred_picture(int width, int height);

// Records the window's size (height at least 1) and returns the viewport that
// frames are drawn in: (0, 0, 640, 480) when they go to the framebuffer,
// the centred 4:3 rectangle of the window when they are drawn straight in.
PictureRect frame_viewport(int width, int height);

// Around draw_frame: present_begin makes the framebuffer the target of the
// frame's drawing when the picture is scaled; present_end scales it into the
// window's centred rectangle and makes the rest of the window black, leaving
// the window's framebuffer bound. Both do nothing when frames are drawn
// straight into the window. present_end returns true when the X server
// showed the picture (platform/window/server_scaling.h): the window is then complete and
// must not be swapped; false when the caller swaps as usual (also for the
// frame whose picture the server refused: the blit has shown it).
void present_begin();
bool present_end();
