// x_trap.cpp: X errors of a section of requests noted, not fatal. See
// x_trap.h.
#include "platform/window/x11/x_trap.h"

#include <cstdio>

#include "platform/process/verbose.h"

namespace {

// Written by x_trap_begin and x_trap_end (main thread), read by the handler,
// which Xlib calls on the main thread inside XSync.
Display* trapped;
int (*previous)(Display*, XErrorEvent*);
bool noted;
XErrorEvent first_error;

int note_error(Display* display, XErrorEvent* error)
{
    if (display != trapped) return previous ? previous(display, error) : 0;
    if (!noted) first_error = *error;
    noted = true;
    return 0;
}

}  // namespace

void x_trap_begin(Display* display)
{
    XSync(display, False);
    trapped = display;
    noted = false;
    previous = XSetErrorHandler(note_error);
}

bool x_trap_end(Display* display, const char* going_on)
{
    XSync(display, False);
    XSetErrorHandler(previous);
    trapped = nullptr;
    previous = nullptr;
    if (noted && going_on && verbose_errors()) {
        char text[160] = "";
        XGetErrorText(display, first_error.error_code, text, sizeof text);
        std::fprintf(stderr, "prism-weather: X error %d (%s) on request %d.%d, resource 0x%lx: %s\n",
                     first_error.error_code, text, first_error.request_code, first_error.minor_code,
                     first_error.resourceid, going_on);
    }
    return !noted;
}
