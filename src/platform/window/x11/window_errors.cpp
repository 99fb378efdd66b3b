// x11/window_errors.cpp: Xlib's error handlers. See window_errors.h.
#include "platform/window/window_errors.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

#include "platform/process/process_end.h"
#include "platform/process/verbose.h"

namespace {

int protocol_error(Display* display, XErrorEvent* error)
{
    if (verbose_errors()) {
        char text[160] = "";
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "prism-weather: X error %d (%s) on request %d.%d, resource 0x%lx: ending\n",
                     error->error_code, text, error->request_code, error->minor_code, error->resourceid);
    }
    request_end(demo_exit_status);
    return 0;
}

int connection_lost(Display*)
{
    if (verbose_errors()) std::fprintf(stderr, "prism-weather: the connection to the X server is lost: ending\n");
    _exit(demo_exit_status);
}

}  // namespace

void quiet_window_errors()
{
    verbose_errors();  // the setting read now, before any other thread asks
    XSetErrorHandler(protocol_error);
    XSetIOErrorHandler(connection_lost);
}
