// ending_signals.h: what the single way out (process_end.h) needs from the
// system, one file per system: posix/ending_signals.cpp (signals),
// win32/ending_signals.cpp (the console's control events).
//
// take_ending_signals runs once, on the main thread, before any other thread
// exists. It arranges that each ending signal (SIGINT, SIGTERM, SIGHUP on
// POSIX systems; Ctrl-C, Ctrl-Break and the console's close on Windows) is
// handed to `taken` on a thread of the system's or our own, outside any
// signal handler; `taken` never returns. False when that cannot be arranged:
// the signals then keep their default action.
#pragma once

bool take_ending_signals(void (*taken)(int signal));

// Whether the calling thread is the process's main thread; any thread.
bool on_main_thread();

// Ends the process by `signal` (a number `taken` was given) as the system
// does by default: the parent sees an interrupted program.
[[noreturn]] void end_by_signal(int signal);

// Ends the process at once with `status`: no exit handlers, no destructors.
[[noreturn]] void end_now(int status);
