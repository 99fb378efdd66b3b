// full_screen.cpp: game mode or a full-screen window, and leaving them. See
// full_screen.h.
//
// freeglut can report game mode as entered while the screen keeps its size
// (it switches modes through the XFree86 video mode extension, which some
// drivers accept without changing what the screen shows), and then the
// 640x480 game-mode window would sit in a corner of a larger screen. So after
// entering, the screen's real mode is read back through RandR, and if it is
// not width x height, game mode is left again and the window path taken.
// DEMO_TRUST_GAME_MODE=1 skips that check (for servers whose mode switches
// RandR does not show, and for the tests of the ends in game mode).
//
// Game mode is never tried under XWayland: its mode switches are emulated,
// and a switch can bring the X server down with every client of the session.
// Nor where the screen is made of several monitors: the mode switch reaches
// one monitor of them while the screen keeps its size (so the check above
// would refuse it anyway), and it tells the window manager and every other
// program that the screen changed, twice, for nothing.
//
// The full-screen window covers one monitor: the one named by the caller
// (--monitor or DEMO_MONITOR: a RandR monitor's name or its number in the
// list), else the primary, else the first. Where that monitor is the whole screen, freeglut's full-screen
// request does it. Where the screen holds several, the window is made at the
// monitor's place and size; with a window manager that understands
// full-screen requests it then asks for full screen on that monitor
// (_NET_WM_FULLSCREEN_MONITORS, then freeglut's request, which a window
// manager honours on the window's monitor); without one the window simply
// stays where it was made. A window asked for (--window or DEMO_WINDOW=1)
// takes neither path: a 640x480 window in the middle of that monitor.
//
// The mode before game mode is recorded on a connection of our own (freeglut's
// is not reachable before its window exists) and kept as plain data; putting
// it back opens a new connection each time, so the thread that ends a stuck
// process shares no Xlib state with the main thread.
//
// The optional requests run inside traps (platform/x_trap.h), so that a
// refusal takes the plain path instead of ending the demo: the video mode
// record (refused: game mode is not tried), the check of the screen's real
// mode (refused: game mode is left), the monitor list (platform/x_screen.h;
// refused: the whole screen, no game mode) and the window-manager hints of
// the monitor and its full screen (refused: no full-screen request, the
// window stays where it was made). Not trapped: freeglut's own requests
// (game mode, the window, its full-screen request, sent later from its main
// loop), and putting the video mode back at the end, where an error can only
// ask again for the end already under way.
#include "driver/full_screen.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/xf86vmode.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/process_end.h"
#include "platform/x_errors.h"
#include "platform/x_screen.h"
#include "platform/x_trap.h"

namespace {

constexpr const char* window_title = "Prism Weather";  // what window lists and tests show

// Written by enter_full_screen only (main thread, start-up).
bool in_game_mode;
Display* display;

// The video mode before game mode was tried: written once by record_video_mode
// (main thread, start-up) before `recorded` is set; read by any thread after
// seeing `recorded`.
XF86VidModeModeInfo recorded_mode;
int recorded_screen, recorded_view_x, recorded_view_y;
std::atomic<bool> recorded{false};

// False when the server refused a request of the video mode extension (a
// remote display, say): game mode, which switches through it, is then not
// tried. Without the extension, or without a server, true and nothing
// recorded.
bool record_video_mode()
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

// GLUT's reports: dropped, or printed when DEMO_VERBOSE=1 asks (x_errors.h).
void print_glut_report(const char* kind, const char* format, va_list arguments)
{
    if (!verbose_errors()) return;
    std::fprintf(stderr, "prism-weather: GLUT %s: ", kind);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
}
void drop_glut_warning(const char* format, va_list arguments) { print_glut_report("warning", format, arguments); }
void end_on_glut_error(const char* format, va_list arguments)
{
    print_glut_report("error", format, arguments);
    end_process(demo_exit_status);
}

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

// read_screen_shows with its requests trapped: false on an X error.
bool screen_shows(int width, int height)
{
    if (!display) return false;
    x_trap_begin(display);
    const bool shows = read_screen_shows(width, height);
    return x_trap_end(display, "game mode is left for a full-screen window") && shows;
}

bool env_is(const char* name, const char* value)
{
    const char* set = std::getenv(name);
    return set && std::strcmp(set, value) == 0;
}

// Game mode, kept only where the screen really shows width x height (or
// where DEMO_TRUST_GAME_MODE=1 says to keep it); false when the window path
// must be taken.
bool enter_game_mode(int width, int height)
{
    if (!glutGameModeGet(GLUT_GAME_MODE_POSSIBLE)) return false;
    if (!record_video_mode()) return false;
    glutEnterGameMode();
    display = glXGetCurrentDisplay();
    in_game_mode = glutGameModeGet(GLUT_GAME_MODE_ACTIVE) != 0;
    if (in_game_mode && (env_is("DEMO_TRUST_GAME_MODE", "1") || screen_shows(width, height))) {
        glutSetWindowTitle(window_title);
        return true;
    }
    if (in_game_mode) glutLeaveGameMode();
    in_game_mode = false;
    return false;
}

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

// With a window manager that does full screen, names `monitor` (its index,
// which is also its Xinerama number) as the one the current window's full
// screen is to cover, and returns true: the caller then asks for full screen.
// Without one, false: the window stays as it was made.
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

// name_full_screen_monitor with its requests trapped: false (no full-screen
// request, the window stays as it was made) on an X error.
bool ask_full_screen_on(int monitor)
{
    Display* connection = glXGetCurrentDisplay();
    const Window window = glXGetCurrentDrawable();
    if (!connection || window == None) return false;
    x_trap_begin(connection);
    const bool asked = name_full_screen_monitor(connection, window, monitor);
    return x_trap_end(connection, "no full-screen request, the window stays on its monitor") && asked;
}

}  // namespace

void quiet_window_system()
{
    glutInitWarningFunc(drop_glut_warning);
    glutInitErrorFunc(end_on_glut_error);
    quiet_x_errors();
}

void enter_full_screen(int width, int height, bool window, const char* wanted_monitor)
{
    read_x_screen();
    const int monitor = choose_monitor(screen_monitors, screen_monitor_count, wanted_monitor);
    const ScreenArea area = monitor >= 0 ? screen_monitors[monitor].area : ScreenArea{0, 0, width, height};
    if (window) {
        glutInitWindowPosition(area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
        glutInitWindowSize(width, height);
        glutCreateWindow(window_title);
        return;
    }
    if (!screen_is_xwayland && !screen_refused && screen_monitor_count <= 1 && enter_game_mode(width, height)) return;
    const bool whole_screen =
        area.x == 0 && area.y == 0 && area.width == screen_whole.width && area.height == screen_whole.height;
    if (whole_screen) {
        glutInitWindowSize(width, height);
        glutCreateWindow(window_title);
        glutFullScreen();
        return;
    }
    glutInitWindowPosition(area.x, area.y);
    glutInitWindowSize(area.width, area.height);
    glutCreateWindow(window_title);
    if (ask_full_screen_on(monitor)) glutFullScreen();
}

void leave_full_screen()
{
    if (in_game_mode) {
        glutCloseFunc(nullptr);  // the window goes: that is no close from outside
        glutLeaveGameMode();
        if (display) XSync(display, False);  // the mode is back before the process ends
    }
    // Also when entering stopped half-way: the record says what to go back to.
    restore_video_mode();
}

void restore_video_mode()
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
