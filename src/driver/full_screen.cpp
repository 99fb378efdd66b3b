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
// The mode before game mode is recorded, checked and put back, and the
// window manager asked for full screen on one monitor, by the system's own
// file (platform/window/display.h); the monitors are listed by window/screen.h (on
// Windows the same interfaces answer for the desktop). Where the window
// system refuses one of those optional requests, the plain path is taken
// instead of ending the demo: the video mode record refused, game mode is not
// tried; the check of the screen's real mode refused, game mode is left; the
// monitor list refused, the whole screen without game mode; the full-screen
// hints refused, the window stays where it was made. freeglut's own requests
// (game mode, the window, its full-screen request) are not caught.
#include "driver/full_screen.h"

#include <GL/freeglut.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/process/process_end.h"
#include "platform/process/verbose.h"
#include "platform/window/display.h"
#include "platform/window/screen.h"
#include "platform/window/window_errors.h"

namespace {

constexpr const char* window_title = "Prism Weather";  // what window lists and tests show

// Written by enter_full_screen only (main thread, start-up).
bool in_game_mode;

// GLUT's reports: dropped, or printed when DEMO_VERBOSE=1 asks (process/verbose.h).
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
    if (!display_record_mode()) return false;
    glutEnterGameMode();
    in_game_mode = glutGameModeGet(GLUT_GAME_MODE_ACTIVE) != 0;
    if (in_game_mode && (env_is("DEMO_TRUST_GAME_MODE", "1") || display_shows(width, height))) {
        glutSetWindowTitle(window_title);
        return true;
    }
    if (in_game_mode) glutLeaveGameMode();
    in_game_mode = false;
    return false;
}

}  // namespace

void quiet_window_system()
{
    glutInitWarningFunc(drop_glut_warning);
    glutInitErrorFunc(end_on_glut_error);
    quiet_window_errors();
}

void enter_full_screen(int width, int height, bool window, const char* wanted_monitor)
{
    read_screen();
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
    if (display_ask_full_screen_on(monitor)) glutFullScreen();
}

void leave_full_screen()
{
    if (in_game_mode) {
        glutCloseFunc(nullptr);  // the window goes: that is no close from outside
        glutLeaveGameMode();
        display_flush();  // the mode is back before the process ends
    }
    // Also when entering stopped half-way: the record says what to go back to.
    restore_video_mode();
}

void restore_video_mode() { display_restore_mode(); }
