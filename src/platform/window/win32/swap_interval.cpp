// win32/swap_interval.cpp: swap_interval.h's interface on Windows, through
// WGL's swap control. Main thread, with the window's context current.
//
// swap_control_extensions names WGL_EXT_swap_control, the extension of
// wglSwapIntervalEXT, when the driver offers that entry point, and gives ""
// otherwise; so a hardware renderer is paced and a software one (llvmpipe
// under Wine) is not, as on Linux. swap_interval_one asks for one
// vertical blank per swap; false when the entry point is missing or the
// driver refuses. Nothing is printed.
#include <windows.h>

#include "platform/window/swap_interval.h"

namespace {

using swap_interval_wgl = BOOL(WINAPI*)(int);

swap_interval_wgl swap_interval_entry()
{
    return reinterpret_cast<swap_interval_wgl>(reinterpret_cast<void*>(wglGetProcAddress("wglSwapIntervalEXT")));
}

}  // namespace

const char* swap_control_extensions() { return swap_interval_entry() ? "WGL_EXT_swap_control" : ""; }

bool swap_interval_one(SwapControl control)
{
    if (control == swap_control_none) return false;
    const swap_interval_wgl set = swap_interval_entry();
    return set && set(1) != FALSE;
}
