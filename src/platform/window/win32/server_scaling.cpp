// win32/server_scaling.cpp: server_scaling.h's interface on Windows, where no X
// server can scale the picture: never ready, so the driver scales it with the
// OpenGL blit and swaps as usual.
#include "platform/window/server_scaling.h"

bool x_present_open(int, int) { return false; }

void x_present_close() {}

bool x_present_ready() { return false; }

bool x_present_show(bool, int, int, int, int, int, int) { return false; }
