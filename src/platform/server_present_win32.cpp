// server_present_win32.cpp: x_present.h's interface on Windows, where no X
// server can scale the picture: never ready, so the driver scales it with the
// OpenGL blit and swaps as usual.
#include "platform/x_present.h"

bool x_present_open(int, int) { return false; }

void x_present_close() {}

bool x_present_ready() { return false; }

bool x_present_show(bool, int, int, int, int, int, int) { return false; }
