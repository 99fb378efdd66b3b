// win32/server_scaling.cpp: server_scaling.h's interface on Windows, where no X
// server can scale the picture: never ready, so the driver scales it with the
// OpenGL blit and swaps as usual.
#include "platform/window/server_scaling.h"

bool server_scaling_open(int, int) { return false; }

void server_scaling_close() {}

bool server_scaling_ready() { return false; }

bool server_scaling_show(bool, int, int, int, int, int, int) { return false; }
