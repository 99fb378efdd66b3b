// The process room (platform/process/): what the process as a whole needs.
// process_end.h, this header, the single way out, with ending_signals.h its
// part per system (posix/, win32/); timer.h the periodic timer; steady_clock.h
// the clock intervals are measured with; glibc_rand.h glibc's rand()
// sequence (win32/rand.cpp puts it in place of the C library's on Windows);
// verbose.h the DEMO_VERBOSE switch; leak_check.h the sanitizer's leak check
// before _exit.
//
// process_end.h: the single way out of the process, from any thread.
//
// Every end goes through end_process or request_end. The process ends on the
// main thread, which first runs the clean-up set with set_end_cleanup (the
// driver leaves full-screen mode there: only the thread that drives the
// window system may do that), then flushes the C library's streams and ends
// with _exit: no exit handlers, no static destructors, since the timer and
// audio threads still run and tearing libraries down under their feet could
// turn a clean end into a crash. The demo writes no file, so nothing is lost.
//
// Ends that arise elsewhere are handed to the main thread through atomic
// flags, which it reads between frames (answer_end_request, from the idle
// callback):
// - end_process off the main thread (the timeline's end on the timer thread)
//   asks and then waits for the main thread;
// - SIGINT, SIGTERM and SIGHUP are blocked in every thread and taken by a
//   thread of our own with sigwait, so no code runs inside a signal handler;
//   the main thread ends by the same signal (default action, raised again),
//   as shells expect of an interrupted program;
// - request_end only asks and returns (for callers such as Xlib's error
//   handler, which must not end the process inside Xlib).
// A waiter gives the main thread a bound to answer: 1 s once the main loop
// runs (5 s while start-up is still going), then 2 s more to finish its
// clean-up once it has answered. The main thread answers between frames, and
// on a loaded machine a frame of the software renderer can take several
// hundred milliseconds: a shorter bound would end the process without its
// clean-up while the main thread is merely slow. Past the bound the process
// ends anyway from the waiting thread, with the same status or signal, after
// the clean-up set with set_stuck_end_cleanup (what can be done off the main
// thread: the driver puts the video mode back on an X connection of its own).
// Sanitizer builds wait longer (their leak check stops every thread while it
// runs).
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DEMO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DEMO_SANITIZED 1
#endif
#endif

// The status of every end that is not a signal's: the music's end, the quit
// keys, the window closed, the X server gone, an X or GLUT error.
constexpr int demo_exit_status = 1;

// The bounds above, in milliseconds.
#ifdef DEMO_SANITIZED
constexpr int end_answer_bound_ms = 10000, end_start_up_bound_ms = 30000, end_finish_bound_ms = 30000;
#else
constexpr int end_answer_bound_ms = 1000, end_start_up_bound_ms = 5000, end_finish_bound_ms = 2000;
#endif

// Main thread, first thing in the program, before any other thread exists:
// blocks the ending signals (every thread created later inherits the mask) and
// starts the thread that takes them. Without it, end_process ends at once on
// any thread and the signals keep their default action.
void prepare_process_end();

// Main thread, at start-up: what the main thread does before every end.
// nullptr (the default) for nothing. It runs at most once.
void set_end_cleanup(void (*cleanup)());

// Main thread, at start-up: what the waiting thread does before it ends the
// process in the main thread's place (past the bound). It must be safe on any
// thread while the main thread is stuck anywhere. nullptr for nothing.
void set_stuck_end_cleanup(void (*cleanup)());

// Any thread: ends the process (on the main thread at once, after the
// clean-up; elsewhere through the main thread, as above) with `status`, or,
// when an end was asked for before (a signal taken, request_end), as that
// first request says: the first request wins here too.
[[noreturn]] void end_process(int status);

// Any thread, async-signal-safe: asks the main thread to end the process with
// `status` and returns. The first request wins; later ones change nothing.
void request_end(int status);

// Main thread, between frames: ends the process if an end was asked for.
// Returns when none was.
void answer_end_request();
