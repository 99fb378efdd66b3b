// display.h: the screen's video mode and the window manager's full screen,
// as the driver's full-screen path (driver/full_screen.h) needs them; one file
// per system: x11/display.cpp, win32/display.cpp.
//
// Main thread, except display_restore_mode (any thread). What cannot be asked
// counts as "no"; a refusal by the window system (an X protocol error) is
// caught and, with DEMO_VERBOSE=1 (process/verbose.h), named in one line on stderr
// with what the demo does instead; otherwise nothing is printed.
#pragma once

// Before game mode is tried: records the screen's video mode, so that it can
// be put back by display_restore_mode. False when the window system refused
// the request (game mode is then not to be tried); true without a way to
// record, with nothing recorded.
bool display_record_mode();

// With the game-mode window's context current: whether the screen really
// shows width x height now (a driver can report game mode while the screen
// keeps its size). False also when the question was refused.
bool display_shows(int width, int height);

// After game mode was left: the mode is back at the server before the
// process ends.
void display_flush();

// With the window's context current, for a screen of several monitors: names
// `monitor` (its index in screen.h's list) as the one the window's full
// screen is to cover and returns true, after which the caller asks for full
// screen; false where nobody would honour such a request (the window then
// stays as it was made), also when the hints were refused.
bool display_ask_full_screen_on(int monitor);

// Any thread, also while the main thread is stuck: puts the recorded video
// mode back, on a connection of its own. Nothing when no mode was recorded or
// the screen already shows it.
void display_restore_mode();
