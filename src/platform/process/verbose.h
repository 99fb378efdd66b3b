// verbose.h: whether DEMO_VERBOSE=1 asked for one line on stderr about what
// went otherwise than planned (an end nobody asked for, a refused request of
// the window system, the presentation path taken, the data that did not
// load). Modules that say nothing by default print through this check.
//
// Any thread. Valid once quiet_window_errors (window/window_errors.h) has run, on
// the main thread at start-up; false before.
#pragma once

bool verbose_errors();
