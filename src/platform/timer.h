// timer.h: the periodic timer that drives the timeline.
//
// start_timer() starts a thread of its own that calls tick() every 20 ms, the
// first call 20 ms after the start, on deadlines of the steady clock (a late
// call does not shift the ones after it; a call later than a whole period
// drops the missed deadlines rather than bursting to catch up). Calls never
// overlap. The timer is never cancelled: the thread ends with the process.
//
// Threads: start_timer on the main thread, once. On failure to create the
// thread the timeline simply does not run (the demo still draws and quits).
#pragma once

void start_timer();

// The same timer for any callback and period; start_timer is this with tick and
// 20 ms. Tests use it to measure the rate.
void start_periodic(void (*callback)(), int period_ms);
