#include "platform/process/timer.h"

#include <chrono>
#include <system_error>
#include <thread>

static void run_periodic(void (*callback)(), int period_ms)
{
    using clock = std::chrono::steady_clock;
    const clock::duration period = std::chrono::milliseconds(period_ms);
    clock::time_point deadline = clock::now() + period;
    for (;;) {
        std::this_thread::sleep_until(deadline);
        callback();
        deadline += period;
        const clock::time_point now = clock::now();
        if (now - deadline > period)  // fell more than a period behind
            deadline = now;
    }
}

void start_periodic(void (*callback)(), int period_ms)
{
    try {
        std::thread(run_periodic, callback, period_ms).detach();
    } catch (const std::system_error&) {
        // No thread: nothing is called, and the caller goes on without it.
    }
}
