// monitors.cpp: choose_monitor (screen.h), the same on every system:
// pure, on any thread.
#include <cstdlib>
#include <cstring>

#include "platform/window/screen.h"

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
