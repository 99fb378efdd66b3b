// process_end.cpp: the single way out. See process_end.h.
//
// What is the same on every system: the request, the bounds and the waiting.
// Taking the ending signals, telling the main thread and ending by a signal
// are the system's (ending_signals.h).
#include "platform/process/process_end.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "platform/process/ending_signals.h"
#include "platform/process/leak_check.h"
#include "platform/process/steady_clock.h"

namespace {

constexpr int64_t ms = 1000000;  // nanoseconds
constexpr int64_t answer_bound = end_answer_bound_ms * ms;
constexpr int64_t start_up_bound = end_start_up_bound_ms * ms;
constexpr int64_t finish_bound = end_finish_bound_ms * ms;

// Written by prepare_process_end and set_end_cleanup (main thread, start-up).
std::atomic<bool> prepared{false};
void (*end_cleanup)();
void (*stuck_end_cleanup)();

// The request: the first asker claims it, stores status and signal, then
// sets `requested`; the main thread reads the two after seeing it.
std::atomic<bool> claimed{false};
std::atomic<int> requested_status{0};
std::atomic<int> requested_signal{0};
std::atomic<bool> requested{false};

// Written by the main thread: when its loop first asked for requests, and
// when it began to end (0: not yet).
std::atomic<int64_t> loop_started_ns{0};
std::atomic<int64_t> answered_ns{0};

void post(int status, int signal)
{
    if (claimed.exchange(true)) return;
    requested_status.store(status);
    requested_signal.store(signal);
    requested.store(true);
}

// Main thread: the clean-up (once), then the end.
[[noreturn]] void end_here(int status, int signal)
{
    int64_t not_yet = 0;
    answered_ns.compare_exchange_strong(not_yet, steady_ns());
    static bool cleaned_up;
    if (!cleaned_up) {
        cleaned_up = true;
        if (end_cleanup) end_cleanup();
    }
    std::fflush(nullptr);
    check_leaks_before_exit();
    if (signal != 0) end_by_signal(signal);
    end_now(status);
}

// Off the main thread, after a request: waits for the main thread to end the
// process within the bounds of process_end.h, then ends it from here.
[[noreturn]] void wait_then_end()
{
    const int64_t asked = steady_ns();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const int64_t now = steady_ns();
        const int64_t answered = answered_ns.load();
        if (answered != 0) {
            if (now - answered > finish_bound) break;
            continue;
        }
        const int64_t loop_started = loop_started_ns.load();
        const int64_t since = loop_started > asked ? loop_started : asked;
        if (loop_started != 0 && now - since > answer_bound) break;
        if (now - asked > start_up_bound) break;
    }
    if (stuck_end_cleanup) stuck_end_cleanup();
    while (!requested.load()) {}
    if (requested_signal.load() != 0) end_by_signal(requested_signal.load());
    end_now(requested_status.load());
}

// On the system's own thread for an ending signal: never returns.
void signal_taken(int signal)
{
    post(1, signal);
    wait_then_end();
}

}  // namespace

void prepare_process_end()
{
    if (prepared.load()) return;
    // Without a taker the signals keep their default action.
    if (take_ending_signals(signal_taken)) prepared.store(true);
}

void set_end_cleanup(void (*cleanup)()) { end_cleanup = cleanup; }

void set_stuck_end_cleanup(void (*cleanup)()) { stuck_end_cleanup = cleanup; }

void end_process(int status)
{
    if (on_main_thread()) {
        // Claims the end unless another request did first; either way the
        // process ends as the first request says.
        post(status, 0);
        while (!requested.load()) {}
        end_here(requested_status.load(), requested_signal.load());
    }
    if (!prepared.load()) {
        std::fflush(nullptr);
        check_leaks_before_exit();
        end_now(status);
    }
    post(status, 0);
    wait_then_end();
}

void request_end(int status) { post(status, 0); }

void answer_end_request()
{
    int64_t not_yet = 0;
    loop_started_ns.compare_exchange_strong(not_yet, steady_ns());
    if (!requested.load()) return;
    end_here(requested_status.load(), requested_signal.load());
}
