// monitors.cpp: the monitor list of screen.h, the same on every system: its
// globals and how a system's read_screen fills them (main thread), and
// choose_monitor (pure, any thread).
#include <cstdlib>
#include <cstring>

#include "platform/window/screen.h"

bool screen_is_xwayland;                // written by read_screen only
Monitor screen_monitors[max_monitors];  // written by read_screen only
int screen_monitor_count;               // written by read_screen only
ScreenArea screen_whole;                // written by read_screen only
bool screen_refused;                    // written by read_screen only

void clear_screen()
{
    screen_is_xwayland = false;
    screen_refused = false;
    screen_monitor_count = 0;
    screen_whole = {0, 0, 0, 0};
}

void add_monitor(const char* name, ScreenArea area, bool primary)
{
    if (screen_monitor_count >= max_monitors || area.width <= 0 || area.height <= 0) return;
    Monitor& monitor = screen_monitors[screen_monitor_count++];
    std::strncpy(monitor.name, name ? name : "", sizeof monitor.name - 1);
    monitor.name[sizeof monitor.name - 1] = '\0';
    monitor.area = area;
    monitor.primary = primary;
}

int choose_monitor(const Monitor* monitors, int count, const char* wanted)
{
    if (count <= 0) return -1;
    if (wanted && *wanted) {
        for (int i = 0; i < count; ++i)
            if (monitors[i].name[0] && std::strcmp(monitors[i].name, wanted) == 0) return i;
        char* end = nullptr;
        const long number = std::strtol(wanted, &end, 10);
        if (end != wanted && *end == '\0' && number >= 0 && number < count) return int(number);
    }
    for (int i = 0; i < count; ++i)
        if (monitors[i].primary) return i;
    return 0;
}
