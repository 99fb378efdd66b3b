// swap_interval.h: the GLX side of the presentation choice
// (present_choice.h): the extension list, and a swap interval of 1.
//
// Main thread, with the window's GLX context current. Without one (an
// offscreen EGL context in the tests) swap_control_extensions gives "" and
// swap_interval_one does nothing and returns false.
#pragma once

#include "platform/gl/present_choice.h"

// glXQueryExtensionsString of the current display's default screen.
const char* swap_control_extensions();

// Asks for one vertical blank per swap through `control`, its entry point
// loaded with glXGetProcAddress. True when the call was made and the server
// sent no error (an error is caught, x_trap.h, and the swap interval stays
// the driver's); false for swap_control_none or a missing entry point.
bool swap_interval_one(SwapControl control);
