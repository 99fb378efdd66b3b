// steady_clock.h: the steady clock's time in nanoseconds, for the modules
// that measure intervals themselves (the audio layer's gaps, the bounds of
// the process's end).
//
// Monotonic, from an arbitrary origin: it runs on while the process is
// stopped (SIGSTOP, a debugger); on Linux it stops while the machine is
// suspended (CLOCK_MONOTONIC), so a suspend is not seen as time passing. Any
// thread.
#pragma once

#include <chrono>
#include <cstdint>

inline int64_t steady_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
