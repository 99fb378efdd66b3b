/*
 * Brings up and tears down an EGL display that needs no window system. The display comes first,
 * since choosing a config needs it initialised; the caller then makes its own context and surface
 * and hands all three handles back for release. No state is kept here between calls.
 */
#include "platform/offscreen/offscreen_egl.h"

#include <EGL/eglext.h>

EGLDisplay offscreen_egl_display(EGLenum api)
{
    auto get_platform_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!get_platform_display) return EGL_NO_DISPLAY;
    EGLDisplay display =
        get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, reinterpret_cast<void*>(EGL_DEFAULT_DISPLAY), nullptr);
    if (display == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
    if (!eglInitialize(display, nullptr, nullptr) || !eglBindAPI(api)) {
        eglTerminate(display);
        return EGL_NO_DISPLAY;
    }
    return display;
}

void offscreen_egl_release(EGLDisplay& display, EGLContext& context, EGLSurface& surface)
{
    if (display == EGL_NO_DISPLAY) return;
    // A context or surface that is still current is only marked for deletion, so both are unbound
    // first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    eglTerminate(display);
    surface = EGL_NO_SURFACE;
    context = EGL_NO_CONTEXT;
    display = EGL_NO_DISPLAY;
}

bool offscreen_egl_config(EGLDisplay display, EGLint renderable, bool pbuffer, EGLConfig* config)
{
    const EGLint colour[] = {EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8};
    // The pbuffer list is the longest: 2 + 2 + 8 + 2 values and EGL_NONE fill 15 of the 16.
    EGLint attributes[16];
    int n = 0;
    if (pbuffer) {
        attributes[n++] = EGL_SURFACE_TYPE;
        attributes[n++] = EGL_PBUFFER_BIT;
    }
    attributes[n++] = EGL_RENDERABLE_TYPE;
    attributes[n++] = renderable;
    for (EGLint value : colour) attributes[n++] = value;
    if (pbuffer) {
        attributes[n++] = EGL_DEPTH_SIZE;
        attributes[n++] = 24;
    }
    attributes[n] = EGL_NONE;
    EGLint count = 0;
    // eglChooseConfig succeeds even when nothing matches, so the count is tested too.
    return eglChooseConfig(display, attributes, config, 1, &count) && count > 0;
}
