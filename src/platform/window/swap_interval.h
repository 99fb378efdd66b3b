// swap_interval.h: the window system's side of the presentation choice
// (gl/present_choice.h): the extensions it offers, and a swap interval of 1;
// one file per system: x11/swap_interval.cpp (GLX), win32/swap_interval.cpp
// (WGL).
//
// Main thread, with the window's context current. Without one (an offscreen
// EGL context in the tests) swap_control_extensions gives "" and
// swap_interval_one does nothing and returns false.
#pragma once

#include "platform/gl/present_choice.h"

// The window system's extension list, space-separated: on X
// glXQueryExtensionsString of the current display's default screen; on
// Windows "WGL_EXT_swap_control" when the driver has wglSwapIntervalEXT, else
// "".
const char* swap_control_extensions();

// Asks for one vertical blank per swap through `control`, its entry point
// loaded from the driver. On X: true when the call was made and the server
// sent no error (an error is caught, x11/x_trap.h, and the swap interval
// stays the driver's). On Windows: true when the driver accepted it. False
// for swap_control_none, a control of the other system, or a missing entry
// point.
bool swap_interval_one(SwapControl control);
