// win32/ending_signals.cpp: the single way out's system part on Windows (see
// ending_signals.h). The console's control events (Ctrl-C, Ctrl-Break,
// the console window's close, log-off, shut-down) reach a handler that the
// system calls on a thread it creates for the event; the handler hands the
// event on and never returns, so the system waits (for a close, within its
// own time limit of a few seconds) while the main thread cleans up. The end
// by such an event has the status Windows gives an interrupted console
// program, STATUS_CONTROL_C_EXIT. A program without a console gets no events.
#include <windows.h>

#include "platform/process/ending_signals.h"

namespace {

constexpr int control_event = 2;                     // the number handed to `taken`: SIGINT's
constexpr unsigned interrupted_status = 0xC000013A;  // STATUS_CONTROL_C_EXIT

void (*event_taken)(int);

// Static initialisation runs on the main thread, before main.
const DWORD main_thread_id = GetCurrentThreadId();

BOOL WINAPI take_event(DWORD)
{
    event_taken(control_event);
    return TRUE;  // not reached
}

}  // namespace

bool take_ending_signals(void (*taken)(int signal))
{
    event_taken = taken;
    return SetConsoleCtrlHandler(take_event, TRUE) != 0;
}

bool on_main_thread() { return GetCurrentThreadId() == main_thread_id; }

namespace {

// TerminateProcess rather than ExitProcess: no library is told of the end, as
// _exit on Linux. ExitProcess runs every DLL's detach while SDL's sound thread
// may be inside the sound driver, and under Wine that ended now and then in a
// crash of Wine itself (status 139 instead of the demo's).
[[noreturn]] void terminate_self(unsigned status)
{
    TerminateProcess(GetCurrentProcess(), status);
    for (;;) Sleep(INFINITE);  // not reached: the process is gone
}

}  // namespace

void end_by_signal(int) { terminate_self(interrupted_status); }

void end_now(int status) { terminate_self(unsigned(status)); }
