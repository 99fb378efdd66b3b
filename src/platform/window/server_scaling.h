// server_scaling.h: the 640x480 picture scaled onto its window by the X server.
//
// Where the window is larger than the picture, the finished frame is read
// back from the current read framebuffer into shared memory (MIT-SHM), put
// into a picture-sized pixmap (with a GC made for that pixmap) and composited
// onto the window's centred 4:3 rectangle with XRender's bilinear filter; the
// borders around it are filled black. The X server does the scaling, on its
// own processor, while the next frame is drawn, and no window-sized buffer
// goes from the demo to the server. The caller decides where this path is
// worth taking (present_choice.h: software renderers only).
//
// Main thread only, with the window's GLX context current (the display
// connection and the window are taken from it). server_scaling_open checks for
// XRender (0.10 or later) and MIT-SHM and a window of 24 or 32-bit true
// colour with 8 bits per channel, and returns false, with nothing made, when
// anything is missing. Every request from server_scaling_open to the end of the
// first server_scaling_show runs inside a trap (x_trap.h): a protocol error there
// (a server that cannot attach our shared memory, a refused pixmap, picture
// or put) frees what was made, server_scaling_ready turns false, and the caller
// scales with OpenGL from then on; with DEMO_VERBOSE=1 one line on stderr
// names the error. Errors of later frames are not caught: they reach the
// demo's own handler (window_errors.h), which ends it with status 1.
#pragma once

// Sets up for pictures of width x height; true when the server can scale.
bool server_scaling_open(int width, int height);

// Frees what server_scaling_open made (the connection stays open); errors of the
// frees are dropped.
void server_scaling_close();

// Whether server_scaling_open succeeded and neither server_scaling_close nor a refused
// first picture has ended it since.
bool server_scaling_ready();

// Reads the picture from the current read framebuffer (top row first when
// top_row_first, else bottom row first, as OpenGL lays out a window) and
// shows it scaled into the rectangle x, y, w, h (from the window's top left)
// of a window_width x window_height window, the rest black. True when the
// server took it; false when the path is not ready, the rectangle is empty, or
// the server refused the first picture (the path is then closed, and the
// frame is still in the read framebuffer for the caller to show). After the
// first picture it returns without waiting for the server, except when the
// server is three pictures behind (a ring of three shared images, each reused
// once the server has taken it); the first waits for the server's answer.
bool server_scaling_show(bool top_row_first, int x, int y, int w, int h, int window_width, int window_height);
