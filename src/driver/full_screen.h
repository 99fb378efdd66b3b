// full_screen.h: the full-screen display, entered at start-up and left at the
// end, and the window system's messages kept off the terminal.
//
// All on the main thread. quiet_window_system comes before glutInit: GLUT's
// warnings are dropped, a GLUT error (no display to open, among others) ends
// the demo with status 1, an X protocol error (the window destroyed under us)
// asks for the same end, except on the optional requests of full_screen.cpp,
// whose errors take the plain path, and a lost X connection ends the process
// at once with status 1. enter_full_screen takes game mode (the game mode string
// already set) when the screen really changes to width x height and the
// server is not XWayland, and otherwise a full-screen window on one monitor
// (`monitor`: a name or number, null for the primary one), or with `window` a
// width x height window; the driver passes what the command line and the
// environment ask (command_line.h). leave_full_screen puts the display mode back as it was, and does
// nothing in the window path.
//
// Before it tries game mode, enter_full_screen records the screen's video
// mode (the XFree86 video mode extension, through which freeglut switches),
// so that the mode can be put back from that record: by leave_full_screen
// when entering failed half-way (a GLUT error inside glutEnterGameMode ends
// the process through its clean-up), and by restore_video_mode when the main
// thread cannot. leave_full_screen may run before enter_full_screen returns.
#pragma once

void quiet_window_system();
void enter_full_screen(int width, int height, bool window, const char* monitor);
void leave_full_screen();

// Any thread, for an end that the main thread does not carry out (stuck in a
// frame past the bound): puts the recorded video mode back through an X
// connection of its own, opened here and closed before it returns. Does
// nothing when no game mode was tried, no mode was recorded, the screen
// already shows it, or the X server cannot be reached.
void restore_video_mode();
