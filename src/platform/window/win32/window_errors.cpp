// win32/window_errors.cpp: window_errors.h's interface on Windows, where
// there is no X connection whose errors could reach the terminal:
// quiet_window_errors only reads DEMO_VERBOSE (process/verbose.h), which
// then lets GLUT's reports through to stderr.
#include "platform/window/window_errors.h"
#include "platform/process/verbose.h"

void quiet_window_errors() { verbose_errors(); }
