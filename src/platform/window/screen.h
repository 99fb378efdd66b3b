// The window room (platform/window/): the window system around GLUT, each
// interface here with one file per system below it (x11/, win32/).
// screen.h, this header, the monitors; display.h the video mode and full
// screen; server_scaling.h the picture scaled by the X server;
// swap_interval.h swap pacing; window_errors.h the window system's error
// reports. x11/x_trap.h, X only, catches the errors of optional requests.
//
// screen.h: what the screen is made of: the monitors, the whole screen and,
// on X, whether the server is XWayland (an X server run by a Wayland
// compositor, whose mode switches are not real and can bring it down).
// read_screen is one file per system; the list, its globals and the choice
// among them are monitors.cpp's.
//
// Main thread, at start-up. On X (x11/screen.cpp) read_screen asks the
// server on a connection of its own, opened and closed inside, and fills the
// globals below; without a server to open they keep their defaults (not
// XWayland, no monitor, whole screen 0x0). The monitors come from RandR 1.5,
// else from Xinerama, else the whole screen is one monitor; at most
// max_monitors, and none of zero size. XWayland is told by its extension,
// else (RandR 1.3 or later) by outputs named XWAYLAND*. A protocol error on
// any of these requests is caught: the whole screen is then the one monitor
// and screen_refused is set (XWayland as far as it was told before the
// error), and with DEMO_VERBOSE=1 one line on stderr names the error. On
// Windows (win32/screen.cpp) the display monitors are listed; never XWayland,
// never refused. choose_monitor is pure: the monitor a name or number asks
// for, else the primary one, else the first.
#pragma once

struct ScreenArea {
    int x, y, width, height;
};

struct Monitor {
    char name[64];  // RandR's monitor name ("" from Xinerama or the screen)
    ScreenArea area;
    bool primary;
};

constexpr int max_monitors = 16;

// Written by read_screen only.
extern bool screen_is_xwayland;
extern Monitor screen_monitors[max_monitors];
extern int screen_monitor_count;
extern ScreenArea screen_whole;  // the root window: every monitor lies in it
extern bool screen_refused;      // an X error came while reading: nothing is known for sure

void read_screen();

// For the systems' read_screen: clear_screen sets the globals back to their
// defaults; add_monitor appends a monitor to screen_monitors, its name cut to
// 63 bytes (null for ""), and drops it when the list holds max_monitors
// already or the area is empty.
void clear_screen();
void add_monitor(const char* name, ScreenArea area, bool primary);

// The index of the monitor `wanted` names (its RandR name, or its number in
// the list, counted from 0 as `xrandr --listmonitors` shows them); when
// `wanted` is null, empty or matches none, the primary monitor, or the first
// when none is primary. -1 only when count is 0.
int choose_monitor(const Monitor* monitors, int count, const char* wanted);
