// x11/display.cpp: the video mode and the window manager's full screen on an
// X server (see display.h).
//
// freeglut switches modes through the XFree86 video mode extension; the mode
// before game mode is recorded through the same extension on a connection of
// our own (freeglut's is not reachable before its window exists) and kept as
// plain data; putting it back opens a new connection each time, so the
// thread that ends a stuck process shares no Xlib state with the main thread.
// What the screen shows is read back through RandR (every active CRTC at the
// origin, where the game-mode window sits), without RandR 1.2 from the root
// window's size. The full screen on one monitor of several is asked of a
// window manager that supports _NET_WM_FULLSCREEN_MONITORS.
//
// The record, the read-back and the window-manager hints run inside traps
// (x_trap.h), so that a refusal answers "no" instead of ending the demo.
// Putting the video mode back is not trapped: an error there can only ask
// again for the end already under way.
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/xf86vmode.h>

#include <atomic>
#include <cstring>

#include "platform/window/display.h"
#include "platform/window/x11/x_trap.h"

namespace {

// The game-mode window's connection, taken by display_shows (main thread).
Display* display;

// The video mode before game mode was tried: written once by display_record_mode
// (main thread, start-up) before `recorded` is set; read by any thread after
// seeing `recorded`.
XF86VidModeModeInfo recorded_mode;
int recorded_screen, recorded_view_x, recorded_view_y;
std::atomic<bool> recorded{false};

// Whether the window manager lists `atom` among what it supports; false
// without a window manager.
bool window_manager_supports(Display* connection, Atom atom)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom supported = XInternAtom(connection, "_NET_SUPPORTED", False);
    if (XGetWindowProperty(connection, DefaultRootWindow(connection), supported, 0, 4096, False, XA_ATOM, &type,
                           &format, &count, &after, &data) != Success)
        return false;
    bool found = false;
    if (data && type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == atom;
    }
    if (data) XFree(data);
    return found;
}

}  // namespace

bool display_record_mode()
{
    Display* own = XOpenDisplay(nullptr);
    if (!own) return true;
    const int screen = DefaultScreen(own);
    int event_base = 0, error_base = 0, count = 0;
    XF86VidModeModeInfo** modes = nullptr;
    bool found = false;
    x_trap_begin(own);
    // The first of all the mode lines is the current one.
    if (XF86VidModeQueryExtension(own, &event_base, &error_base) &&
        XF86VidModeGetAllModeLines(own, screen, &count, &modes) && count > 0) {
        recorded_mode = *modes[0];
        recorded_mode.privsize = 0;
        recorded_mode.c_private = nullptr;
        recorded_screen = screen;
        if (!XF86VidModeGetViewPort(own, screen, &recorded_view_x, &recorded_view_y))
            recorded_view_x = recorded_view_y = 0;
        found = true;
    }
    const bool answered = x_trap_end(own, "game mode is not tried");
    if (found && answered) recorded.store(true);
    if (modes) XFree(modes);
    XCloseDisplay(own);
    return answered;
}

namespace {

// Whether the screen shows width x height: every active CRTC at the origin
// (where the game-mode window sits) runs a mode of that size; without RandR
// 1.2, the root window's size.
bool read_screen_shows(int width, int height)
{
    const Window root = DefaultRootWindow(display);
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (XRRQueryExtension(display, &event_base, &error_base) && XRRQueryVersion(display, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 2))) {
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
        if (resources) {
            bool seen = false, all_match = true;
            for (int i = 0; i < resources->ncrtc; ++i) {
                XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
                if (!crtc) continue;
                if (crtc->mode != None && crtc->x == 0 && crtc->y == 0) {
                    seen = true;
                    if (int(crtc->width) != width || int(crtc->height) != height) all_match = false;
                }
                XRRFreeCrtcInfo(crtc);
            }
            XRRFreeScreenResources(resources);
            if (seen) return all_match;
        }
    }
    Window unused_root;
    int x = 0, y = 0;
    unsigned root_width = 0, root_height = 0, border = 0, depth = 0;
    XGetGeometry(display, root, &unused_root, &x, &y, &root_width, &root_height, &border, &depth);
    return int(root_width) == width && int(root_height) == height;
}

// With a window manager that does full screen, names `monitor` (its index,
// which is also its Xinerama number) as the one the window's full screen is
// to cover, and returns true. Without one, false.
bool name_full_screen_monitor(Display* connection, Window window, int monitor)
{
    if (!window_manager_supports(connection, XInternAtom(connection, "_NET_WM_STATE_FULLSCREEN", False))) return false;
    const Atom monitors = XInternAtom(connection, "_NET_WM_FULLSCREEN_MONITORS", False);
    if (monitor >= 0 && window_manager_supports(connection, monitors)) {
        XEvent event;
        std::memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = monitors;
        event.xclient.format = 32;
        for (int edge = 0; edge < 4; ++edge) event.xclient.data.l[edge] = monitor;  // top, bottom, left, right
        event.xclient.data.l[4] = 1;                                                // from a normal application
        XSendEvent(connection, DefaultRootWindow(connection), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    }
    return true;
}

}  // namespace

bool display_shows(int width, int height)
{
    display = glXGetCurrentDisplay();
    if (!display) return false;
    x_trap_begin(display);
    const bool shows = read_screen_shows(width, height);
    return x_trap_end(display, "game mode is left for a full-screen window") && shows;
}

void display_flush()
{
    if (display) XSync(display, False);
}

bool display_ask_full_screen_on(int monitor)
{
    Display* connection = glXGetCurrentDisplay();
    const Window window = glXGetCurrentDrawable();
    if (!connection || window == None) return false;
    x_trap_begin(connection);
    const bool asked = name_full_screen_monitor(connection, window, monitor);
    return x_trap_end(connection, "no full-screen request, the window stays on its monitor") && asked;
}

void display_restore_mode()
{
    if (!recorded.load()) return;
    Display* own = XOpenDisplay(nullptr);
    if (!own) return;
    XF86VidModeModeLine line{};
    int dot_clock = 0;
    const bool same = XF86VidModeGetModeLine(own, recorded_screen, &dot_clock, &line) &&
        unsigned(dot_clock) == recorded_mode.dotclock && line.hdisplay == recorded_mode.hdisplay &&
        line.vdisplay == recorded_mode.vdisplay && line.htotal == recorded_mode.htotal &&
        line.vtotal == recorded_mode.vtotal;
    if (line.privsize > 0 && line.c_private) XFree(line.c_private);
    if (!same) {
        XF86VidModeModeInfo mode = recorded_mode;
        XF86VidModeSwitchToMode(own, recorded_screen, &mode);
        XF86VidModeSetViewPort(own, recorded_screen, recorded_view_x, recorded_view_y);
    }
    XSync(own, False);  // the mode is back before the process ends
    XCloseDisplay(own);
}
