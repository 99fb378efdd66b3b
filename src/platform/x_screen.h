// x_screen.h: what the X server shows: whether it is XWayland (an X server
// run by a Wayland compositor, whose mode switches are not real and can bring
// it down), and the monitors its screen is made of.
//
// Main thread, at start-up. read_x_screen asks the server on a connection of
// its own, opened and closed inside, and fills the globals below; without a
// server to open they keep their defaults (not XWayland, no monitor). The
// monitors come from RandR 1.5, else from Xinerama, else the whole screen is
// one monitor. choose_monitor is pure: the monitor a name or number asks for,
// else the primary one, else the first.
#pragma once

struct ScreenArea {
    int x, y, width, height;
};

struct XMonitor {
    char name[64];  // RandR's monitor name ("" from Xinerama or the screen)
    ScreenArea area;
    bool primary;
};

constexpr int max_monitors = 16;

// Written by read_x_screen only.
extern bool screen_is_xwayland;
extern XMonitor screen_monitors[max_monitors];
extern int screen_monitor_count;
extern ScreenArea screen_whole;  // the root window: every monitor lies in it

void read_x_screen();

// The index of the monitor `wanted` names (its RandR name, or its number in
// the list, counted from 0 as `xrandr --listmonitors` shows them); when
// `wanted` is null, empty or matches none, the primary monitor, or the first
// when none is primary. -1 only when count is 0.
int choose_monitor(const XMonitor* monitors, int count, const char* wanted);
