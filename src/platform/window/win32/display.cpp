// win32/display.cpp: the video mode and full screen on Windows (see
// display.h). freeglut's game mode switches the primary display with
// ChangeDisplaySettings; the mode before it is recorded with
// EnumDisplaySettings and read back the same way, together with the
// primary screen's size the system reports (a system that accepts a switch
// without carrying it out shows in the latter). Putting the mode back goes to
// the mode the system keeps as the display's own (ChangeDisplaySettings with
// none), which is what the recorded one was unless someone changed it on
// purpose; that call is safe on any thread. Full screen on one monitor of
// several needs nobody's consent: freeglut's full-screen request covers the
// monitor the window lies on.
#include <windows.h>

#include <atomic>

#include "platform/window/display.h"

namespace {

// Written once by display_record_mode (main thread) before `recorded` is set.
DEVMODEA recorded_mode;
std::atomic<bool> recorded{false};

bool current_mode(DEVMODEA& mode)
{
    ZeroMemory(&mode, sizeof mode);
    mode.dmSize = sizeof mode;
    return EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode) != 0;
}

}  // namespace

bool display_record_mode()
{
    if (current_mode(recorded_mode)) recorded.store(true);
    return true;
}

bool display_shows(int width, int height)
{
    DEVMODEA mode;
    return current_mode(mode) && int(mode.dmPelsWidth) == width && int(mode.dmPelsHeight) == height &&
        GetSystemMetrics(SM_CXSCREEN) == width && GetSystemMetrics(SM_CYSCREEN) == height;
}

void display_flush() {}

bool display_ask_full_screen_on(int) { return true; }

void display_restore_mode()
{
    if (!recorded.load()) return;
    DEVMODEA mode;
    if (current_mode(mode) && mode.dmPelsWidth == recorded_mode.dmPelsWidth &&
        mode.dmPelsHeight == recorded_mode.dmPelsHeight && mode.dmBitsPerPel == recorded_mode.dmBitsPerPel &&
        mode.dmDisplayFrequency == recorded_mode.dmDisplayFrequency)
        return;
    ChangeDisplaySettingsA(nullptr, 0);
}
