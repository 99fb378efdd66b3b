// process_end.h: ending the process from any thread.
//
// end_process(status) flushes the C library's streams and ends the process at
// once with that status, without running exit handlers or static destructors:
// the demo ends while the main thread draws, the timer thread ticks and the
// audio thread renders, and tearing libraries down under their feet could turn
// a clean end into a crash. Nothing is ever left unwritten: the demo writes no
// file. Callable from any thread; never returns.
#pragma once

[[noreturn]] void end_process(int status);
