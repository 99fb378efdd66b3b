// x_trap.h: X protocol errors of one section of requests caught instead of
// ending the demo.
//
// For the requests of an optional path (the server's scaling, monitor and
// mode queries, window-manager hints): x_trap_begin syncs with the server, so
// that errors of earlier requests still reach the demo's own handler
// (window_errors.h), then installs a handler that notes errors of that connection;
// x_trap_end syncs again, so every error of the section has arrived, puts the
// previous handler back and says whether an error came. Errors of another
// connection that arrive meanwhile go to the previous handler.
//
// Main thread only, one section at a time (sections do not nest): the handler
// is Xlib's, process-wide. Each section costs two round trips to the server.
#pragma once

#include <X11/Xlib.h>

void x_trap_begin(Display* display);

// True when no error came since x_trap_begin. When one came and `going_on` is
// not null, DEMO_VERBOSE=1 (process/verbose.h) prints the first error and `going_on`
// (what the demo does instead) in one line on stderr.
bool x_trap_end(Display* display, const char* going_on);
