// x11/screen.cpp: XWayland recognised, the monitors listed. See screen.h.
//
// Every request is guarded by the extension's presence and version, and all
// of them run inside one trap (x_trap.h) on the connection of their own: a
// protocol error (a monitor or output gone between two requests, say) does
// not end the demo; the list read so far is dropped and the whole screen is
// the one monitor.
#include "platform/window/screen.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>

#include "platform/window/x11/x_trap.h"

namespace {

// RandR's version, 0.0 without the extension.
void randr_version(Display* display, int* major, int* minor)
{
    int event_base = 0, error_base = 0;
    *major = *minor = 0;
    if (!XRRQueryExtension(display, &event_base, &error_base) || !XRRQueryVersion(display, major, minor))
        *major = *minor = 0;
}

bool randr_at_least(int major, int minor, int want_major, int want_minor)
{
    return major > want_major || (major == want_major && minor >= want_minor);
}

// XWayland announces itself by an extension of its name; older ones only by
// the names of their outputs (XWAYLAND0, XWAYLAND1, ...).
bool is_xwayland(Display* display, int major, int minor)
{
    int opcode = 0, event_base = 0, error_base = 0;
    if (XQueryExtension(display, "XWAYLAND", &opcode, &event_base, &error_base)) return true;
    if (!randr_at_least(major, minor, 1, 3)) return false;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources) return false;
    bool found = false;
    for (int i = 0; i < resources->noutput && !found; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (!output) continue;
        found = output->name && std::strncmp(output->name, "XWAYLAND", 8) == 0;
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return found;
}

void read_randr_monitors(Display* display)
{
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    if (!monitors) return;
    for (int i = 0; i < count; ++i) {
        char* name = monitors[i].name != None ? XGetAtomName(display, monitors[i].name) : nullptr;
        add_monitor(name, {monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height},
                    monitors[i].primary != 0);
        if (name) XFree(name);
    }
    XRRFreeMonitors(monitors);
}

void read_xinerama_screens(Display* display)
{
    int event_base = 0, error_base = 0;
    if (!XineramaQueryExtension(display, &event_base, &error_base) || !XineramaIsActive(display)) return;
    int count = 0;
    XineramaScreenInfo* screens = XineramaQueryScreens(display, &count);
    if (!screens) return;
    for (int i = 0; i < count; ++i)
        add_monitor("", {screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height}, false);
    XFree(screens);
}

}  // namespace

void read_screen()
{
    clear_screen();
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    screen_whole = {0, 0, DisplayWidth(display, DefaultScreen(display)),
                    DisplayHeight(display, DefaultScreen(display))};
    int major = 0, minor = 0;
    x_trap_begin(display);
    randr_version(display, &major, &minor);
    screen_is_xwayland = is_xwayland(display, major, minor);
    if (randr_at_least(major, minor, 1, 5)) read_randr_monitors(display);
    if (screen_monitor_count == 0) read_xinerama_screens(display);
    screen_refused = !x_trap_end(display, "the monitors are the whole screen, game mode is not tried");
    if (screen_refused) screen_monitor_count = 0;
    if (screen_monitor_count == 0) add_monitor("", {0, 0, screen_whole.width, screen_whole.height}, true);
    XCloseDisplay(display);
}
