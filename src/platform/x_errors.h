// x_errors.h: Xlib's error reports kept off the terminal.
//
// quiet_x_errors (main thread, before the display is opened) replaces Xlib's
// two handlers, which print and exit: a protocol error (a request on a window
// that is gone, say) asks the main thread for the end with status 1
// (request_end; Xlib must not be called from inside its handler), and a lost
// connection to the X server ends the process at once with status 1, on
// whatever thread noticed it: with the server gone there is nothing to put
// back. Sections of optional requests put a handler of their own in its
// place while they run (x_trap.h).
//
// With DEMO_VERBOSE=1 in the environment (read by quiet_x_errors) each of
// these ends first prints one line on stderr naming its cause, so that an end
// nobody asked for can be told apart; otherwise nothing is printed here. The
// same setting lets other modules print through verbose_errors (x_trap.h,
// driver/present.h, GLUT's reports).
#pragma once

void quiet_x_errors();

// Whether DEMO_VERBOSE=1 asked for the ends' causes on stderr; for the other
// reports of the window system (GLUT's). Valid once quiet_x_errors has run.
bool verbose_errors();
