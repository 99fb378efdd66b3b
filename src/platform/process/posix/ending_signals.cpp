// posix/ending_signals.cpp: the single way out's system part on Linux (see
// ending_signals.h). SIGINT, SIGTERM and SIGHUP are blocked in every
// thread and taken by a thread of our own with sigwait; the main thread is the
// one whose thread id is the process id.
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/process/ending_signals.h"

namespace {

sigset_t ending_signals;
void (*signal_taken)(int);

void* take_signals(void*)
{
    for (;;) {
        int signal = 0;
        if (sigwait(&ending_signals, &signal) != 0) continue;
        signal_taken(signal);
    }
}

}  // namespace

bool take_ending_signals(void (*taken)(int signal))
{
    signal_taken = taken;
    sigemptyset(&ending_signals);
    sigaddset(&ending_signals, SIGINT);
    sigaddset(&ending_signals, SIGTERM);
    sigaddset(&ending_signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &ending_signals, nullptr);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, take_signals, nullptr) != 0) {
        pthread_sigmask(SIG_UNBLOCK, &ending_signals, nullptr);
        return false;
    }
    pthread_detach(thread);
    return true;
}

bool on_main_thread() { return syscall(SYS_gettid) == getpid(); }

// The default action of `signal`, on this thread: the process ends by it.
void end_by_signal(int signal)
{
    ::signal(signal, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    raise(signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    _exit(128 + signal);  // not reached: the signal's default action ends the process
}

void end_now(int status) { _exit(status); }
