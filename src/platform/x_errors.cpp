// x_errors.cpp: Xlib's error handlers. See x_errors.h.
#include "platform/x_errors.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include "platform/process_end.h"

namespace {

constexpr int exit_status = 1;

int protocol_error(Display*, XErrorEvent*)
{
    request_end(exit_status);
    return 0;
}

int connection_lost(Display*) { _exit(exit_status); }

}  // namespace

void quiet_x_errors()
{
    XSetErrorHandler(protocol_error);
    XSetIOErrorHandler(connection_lost);
}
