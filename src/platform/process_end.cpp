// process_end.cpp: the single way out. See process_end.h.
#include "platform/process_end.h"

#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "platform/leak_check.h"

namespace {

constexpr int64_t ms = 1000000;  // nanoseconds
constexpr int64_t answer_bound = end_answer_bound_ms * ms;
constexpr int64_t start_up_bound = end_start_up_bound_ms * ms;
constexpr int64_t finish_bound = end_finish_bound_ms * ms;

// Written by prepare_process_end and set_end_cleanup (main thread, start-up).
std::atomic<bool> prepared{false};
void (*end_cleanup)();
void (*stuck_end_cleanup)();
sigset_t ending_signals;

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

int64_t now_ns()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 * ms + now.tv_nsec;
}

bool on_main_thread() { return syscall(SYS_gettid) == getpid(); }

void post(int status, int signal)
{
    if (claimed.exchange(true)) return;
    requested_status.store(status);
    requested_signal.store(signal);
    requested.store(true);
}

// The default action of `signal`, on this thread: the process ends by it.
[[noreturn]] void end_by_signal(int signal)
{
    ::signal(signal, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    raise(signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    _exit(128 + signal);  // not reached: the signal's default action ends the process
}

// Main thread: the clean-up (once), then the end.
[[noreturn]] void end_here(int status, int signal)
{
    int64_t not_yet = 0;
    answered_ns.compare_exchange_strong(not_yet, now_ns());
    static bool cleaned_up;
    if (!cleaned_up) {
        cleaned_up = true;
        if (end_cleanup) end_cleanup();
    }
    std::fflush(nullptr);
    check_leaks_before_exit();
    if (signal != 0) end_by_signal(signal);
    _exit(status);
}

// Off the main thread, after a request: waits for the main thread to end the
// process within the bounds of process_end.h, then ends it from here.
[[noreturn]] void wait_then_end()
{
    const int64_t asked = now_ns();
    for (;;) {
        const timespec pause{0, 2 * ms};
        nanosleep(&pause, nullptr);
        const int64_t now = now_ns();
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
    _exit(requested_status.load());
}

void* take_signals(void*)
{
    for (;;) {
        int signal = 0;
        if (sigwait(&ending_signals, &signal) != 0) continue;
        post(1, signal);
        wait_then_end();
    }
}

}  // namespace

void prepare_process_end()
{
    if (prepared.load()) return;
    sigemptyset(&ending_signals);
    sigaddset(&ending_signals, SIGINT);
    sigaddset(&ending_signals, SIGTERM);
    sigaddset(&ending_signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &ending_signals, nullptr);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, take_signals, nullptr) != 0) {
        // No thread to take them: the signals keep their default action.
        pthread_sigmask(SIG_UNBLOCK, &ending_signals, nullptr);
        return;
    }
    pthread_detach(thread);
    prepared.store(true);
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
        _exit(status);
    }
    post(status, 0);
    wait_then_end();
}

void request_end(int status) { post(status, 0); }

void answer_end_request()
{
    int64_t not_yet = 0;
    loop_started_ns.compare_exchange_strong(not_yet, now_ns());
    if (!requested.load()) return;
    end_here(requested_status.load(), requested_signal.load());
}
