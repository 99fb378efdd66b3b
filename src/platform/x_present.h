// x_present.h: the 640x480 picture scaled onto its window by the X server.
//
// Where the window is larger than the picture, the finished frame is read
// back from the current read framebuffer into shared memory (MIT-SHM), put
// into a picture-sized pixmap and composited onto the window's centred 4:3
// rectangle with XRender's bilinear filter; the borders around it are filled
// black. The X server does the scaling, on its own processor, while the next
// frame is drawn, and no window-sized buffer goes from the demo to the server.
//
// Main thread only, with the window's GLX context current (the display
// connection and the window are taken from it). x_present_open checks for
// XRender (0.10 or later) and MIT-SHM, on a server that can attach our
// shared memory and a window of 24 or 32-bit true colour, and returns false,
// with nothing made, when anything is missing: the caller then scales with
// OpenGL as before. Errors inside x_present_open are caught and count as
// "missing"; afterwards a protocol error goes to the demo's own handler.
#pragma once

// Sets up for pictures of width x height; true when the server can scale.
bool x_present_open(int width, int height);

// Frees what x_present_open made (the connection stays open).
void x_present_close();

// Whether x_present_open succeeded and x_present_close has not run since.
bool x_present_ready();

// Reads the picture from the current read framebuffer (top row first when
// top_row_first, else bottom row first, as OpenGL lays out a window) and
// shows it scaled into the rectangle x, y, w, h (from the window's top left)
// of a window_width x window_height window, the rest black. Returns without
// waiting for the server, except when the server is three pictures behind
// (a ring of three shared images, each reused once the server has taken it).
void x_present_show(bool top_row_first, int x, int y, int w, int h, int window_width, int window_height);
