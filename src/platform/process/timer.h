// timer.h: a periodic timer on a thread of its own.
//
// start_periodic(callback, period_ms) starts a thread that calls callback()
// every period_ms milliseconds, the first call one period after the start, on
// deadlines of the steady clock (a late call does not shift the ones after it;
// a call later than a whole period drops the missed deadlines rather than
// bursting to catch up). Calls never overlap. The timer is never cancelled:
// the thread ends with the process.
//
// Threads: any thread may start a timer. When the thread cannot be created
// nothing is called and nothing is reported.
#pragma once

void start_periodic(void (*callback)(), int period_ms);
