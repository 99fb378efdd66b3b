// full_screen.h: the full-screen display, entered at start-up and left at the
// end, and the window system's messages kept off the terminal.
//
// All on the main thread. quiet_window_system comes before glutInit: GLUT's
// warnings are dropped, a GLUT error (no display to open, among others) ends
// the demo with status 1, an X protocol error (the window destroyed under us)
// asks for the same end, and a lost X connection ends the process at once
// with status 1. enter_full_screen takes game mode (the game mode string
// already set) when the screen really changes to width x height and the
// server is not XWayland, and otherwise a full-screen window on one monitor
// (DEMO_MONITOR, else the primary one), or with DEMO_WINDOW=1 a width x height
// window; leave_full_screen puts the display mode back as it was, and does
// nothing in the window path.
#pragma once

void quiet_window_system();
void enter_full_screen(int width, int height);
void leave_full_screen();
