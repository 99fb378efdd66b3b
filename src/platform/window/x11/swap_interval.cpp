// x11/swap_interval.cpp: GLX extensions and the swap interval. See
// swap_interval.h.
#include "platform/window/swap_interval.h"

#include <GL/glx.h>

#include "platform/window/x11/x_trap.h"

namespace {

using swap_interval_ext = void (*)(Display*, GLXDrawable, int);
using swap_interval_mesa = int (*)(unsigned);
using swap_interval_sgi = int (*)(int);

void* entry(const char* name)
{
    return reinterpret_cast<void*>(glXGetProcAddress(reinterpret_cast<const GLubyte*>(name)));
}

}  // namespace

const char* swap_control_extensions()
{
    Display* display = glXGetCurrentDisplay();
    if (!display) return "";
    const char* list = glXQueryExtensionsString(display, DefaultScreen(display));
    return list ? list : "";
}

bool swap_interval_one(SwapControl control)
{
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!display || !drawable || control == swap_control_none || control == swap_control_wgl) return false;
    void* call = entry(control == swap_control_ext        ? "glXSwapIntervalEXT"
                           : control == swap_control_mesa ? "glXSwapIntervalMESA"
                                                          : "glXSwapIntervalSGI");
    if (!call) return false;
    x_trap_begin(display);
    if (control == swap_control_ext)
        reinterpret_cast<swap_interval_ext>(call)(display, drawable, 1);
    else if (control == swap_control_mesa)
        reinterpret_cast<swap_interval_mesa>(call)(1);
    else
        reinterpret_cast<swap_interval_sgi>(call)(1);
    return x_trap_end(display, "the swap interval stays the driver's");
}
