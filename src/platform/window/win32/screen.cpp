// win32/screen.cpp: the monitors of a Windows desktop, for screen.h's
// interface. read_screen lists the display monitors (EnumDisplayMonitors),
// named by their device (\\.\DISPLAY1, ...), the primary one marked, and
// takes the primary monitor's rectangle as the whole screen (the area game
// mode changes, at the origin of the desktop's coordinates). Never XWayland,
// never refused. Main thread, at start-up; without monitors the lists stay
// empty.
#include <windows.h>

#include <cstring>

#include "platform/window/screen.h"

bool screen_is_xwayland;                // written by read_screen only
Monitor screen_monitors[max_monitors];  // written by read_screen only
int screen_monitor_count;               // written by read_screen only
ScreenArea screen_whole;                // written by read_screen only
bool screen_refused;                    // never set: the desktop's answers are not refused

namespace {

BOOL CALLBACK add_monitor(HMONITOR handle, HDC, LPRECT, LPARAM)
{
    MONITORINFOEXA info;
    info.cbSize = sizeof info;
    if (screen_monitor_count >= max_monitors || !GetMonitorInfoA(handle, &info)) return TRUE;
    const RECT& r = info.rcMonitor;
    if (r.right <= r.left || r.bottom <= r.top) return TRUE;
    Monitor& monitor = screen_monitors[screen_monitor_count++];
    std::strncpy(monitor.name, info.szDevice, sizeof monitor.name - 1);
    monitor.name[sizeof monitor.name - 1] = '\0';
    monitor.area = {int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)};
    monitor.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    return TRUE;
}

}  // namespace

void read_screen()
{
    screen_is_xwayland = false;
    screen_monitor_count = 0;
    screen_whole = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EnumDisplayMonitors(nullptr, nullptr, add_monitor, 0);
}
