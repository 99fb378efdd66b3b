// win32/screen.cpp: the monitors of a Windows desktop, for screen.h's
// interface. read_screen lists the display monitors (EnumDisplayMonitors),
// named by their device (\\.\DISPLAY1, ...), the primary one marked, and
// takes the primary monitor's rectangle as the whole screen (the area game
// mode changes, at the origin of the desktop's coordinates). Never XWayland,
// never refused. Main thread, at start-up; without monitors the lists stay
// empty.
#include <windows.h>

#include "platform/window/screen.h"

namespace {

BOOL CALLBACK list_monitor(HMONITOR handle, HDC, LPRECT, LPARAM)
{
    MONITORINFOEXA info;
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(handle, &info)) return TRUE;
    const RECT& r = info.rcMonitor;
    add_monitor(info.szDevice, {int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top)},
                (info.dwFlags & MONITORINFOF_PRIMARY) != 0);
    return TRUE;
}

}  // namespace

void read_screen()
{
    clear_screen();
    screen_whole = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EnumDisplayMonitors(nullptr, nullptr, list_monitor, 0);
}
