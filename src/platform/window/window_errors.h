// window_errors.h: the window system's error reports kept off the terminal;
// one file per system: x11/window_errors.cpp, win32/window_errors.cpp.
//
// quiet_window_errors (main thread, before the display is opened) reads
// DEMO_VERBOSE through verbose_errors (process/verbose.h). On X it replaces
// Xlib's two handlers, which print and exit: a protocol error (a request on a
// window that is gone, say) asks the main thread for the end with status 1
// (request_end; Xlib must not be called from inside its handler), and a lost
// connection to the X server ends the process at once with status 1, on
// whatever thread noticed it: with the server gone there is nothing to put
// back. Sections of optional requests put a handler of their own in its
// place while they run (x11/x_trap.h). With DEMO_VERBOSE=1 each of these ends
// first prints one line on stderr naming its cause, so that an end nobody
// asked for can be told apart; otherwise nothing is printed here. On Windows
// there is no connection whose errors could reach the terminal: only the
// setting is read.
#pragma once

void quiet_window_errors();
