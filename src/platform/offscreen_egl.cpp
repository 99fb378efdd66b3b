/*
 * Opens an EGL display without a window system and later releases it with the context and surface
 * made on it; the caller holds all three handles between the two calls.
 */
#include "platform/offscreen_egl.h"

#include <EGL/eglext.h>

EGLDisplay offscreen_egl_display(EGLenum api)
{
    auto get_platform_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!get_platform_display) return EGL_NO_DISPLAY;
    EGLDisplay display =
        get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, reinterpret_cast<void*>(EGL_DEFAULT_DISPLAY), nullptr);
    if (display == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
    // eglBindAPI acts on the calling thread only, so the context must be created on this same
    // thread.
    if (!eglInitialize(display, nullptr, nullptr) || !eglBindAPI(api)) {
        eglTerminate(display);
        return EGL_NO_DISPLAY;
    }
    return display;
}

void offscreen_egl_release(EGLDisplay& display, EGLContext& context, EGLSurface& surface)
{
    if (display == EGL_NO_DISPLAY) return;
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    eglTerminate(display);
    // Cleared through the references, so a second release returns at the first check.
    surface = EGL_NO_SURFACE;
    context = EGL_NO_CONTEXT;
    display = EGL_NO_DISPLAY;
}
