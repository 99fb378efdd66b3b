// tick_timer.h: the 20 ms tick of the timeline on a timer thread of its own.
//
// start_timer() starts the periodic timer of the platform layer with tick and
// a period of 20 ms: the first tick 20 ms after the call, then one every 20 ms,
// never two at once. It is never cancelled; the thread ends with the process.
//
// Threads: main thread, once, at start-up. When no thread can be made the
// timeline does not run (the demo still draws and quits).
#pragma once

void start_timer();
