// verbose.h: whether DEMO_VERBOSE=1 asked for one line on stderr about what
// went otherwise than planned (an end nobody asked for, a refused request of
// the window system, the presentation path taken, the data that did not
// load). Modules that say nothing by default print through this check.
//
// Any thread. The environment is read at the first call (the demo's first is
// on the main thread at start-up) and the answer kept: a later change of
// DEMO_VERBOSE is not seen. Anything but "1" is "no".
#pragma once

bool verbose_errors();
