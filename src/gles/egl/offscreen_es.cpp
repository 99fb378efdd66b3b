// offscreen_es.cpp: an OpenGL ES context without a display, with our OpenGL
// 1.1 layer on it: platform/offscreen/offscreen.h for the OpenGL ES builds of the
// tests and tools (not part of the layer, which needs no window system).
//
// Mesa's EGL on its surfaceless platform gives an OpenGL ES 3 context
// (llvmpipe) drawing into a width x height pbuffer with 8-bit RGBA and a
// 24-bit depth buffer, the same surface as the OpenGL 1.1 harness draws
// into, so the two rasterise alike. The layer is reset whenever a context is
// made or closed. Whatever thread calls offscreen_open owns the context.
// Failures: offscreen_open returns false and leaves nothing open. The
// read-back (offscreen_render, offscreen_read_pixels) is
// platform/offscreen/offscreen_pixels.cpp, compiled against the layer; the feedback
// mode (offscreen_feedback) has no counterpart here.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include "gles/gl11.h"
#include "platform/offscreen/offscreen.h"
#include "platform/offscreen/offscreen_egl.h"

namespace {

// The open context; written only by offscreen_open and offscreen_close.
EGLDisplay egl_display = EGL_NO_DISPLAY;
EGLContext egl_context = EGL_NO_CONTEXT;
EGLSurface egl_surface = EGL_NO_SURFACE;
int surface_width = 0, surface_height = 0;

}  // namespace

bool offscreen_open(int width, int height)
{
    offscreen_close();
    if (width <= 0 || height <= 0) return false;
    egl_display = offscreen_egl_display(EGL_OPENGL_ES_API);
    if (egl_display == EGL_NO_DISPLAY) return false;
    EGLConfig config = nullptr;
    if (!offscreen_egl_config(egl_display, EGL_OPENGL_ES2_BIT, true, &config)) {
        offscreen_close();
        return false;
    }
    // OpenGL ES 3 where there is one (GL_CLAMP_TO_BORDER from 3.2), else 2.
    const EGLint version3[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    const EGLint version2[] = {EGL_CONTEXT_MAJOR_VERSION, 2, EGL_NONE};
    egl_context = eglCreateContext(egl_display, config, EGL_NO_CONTEXT, version3);
    if (egl_context == EGL_NO_CONTEXT) egl_context = eglCreateContext(egl_display, config, EGL_NO_CONTEXT, version2);
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    if (egl_context != EGL_NO_CONTEXT) egl_surface = eglCreatePbufferSurface(egl_display, config, size);
    if (egl_surface == EGL_NO_SURFACE || !eglMakeCurrent(egl_display, egl_surface, egl_surface, egl_context)) {
        offscreen_close();
        return false;
    }
    gl11_reset();
    surface_width = width;
    surface_height = height;
    return true;
}

void offscreen_close()
{
    if (egl_display == EGL_NO_DISPLAY) return;
    gl11_reset();
    offscreen_egl_release(egl_display, egl_context, egl_surface);
    surface_width = surface_height = 0;
}

int offscreen_width() { return surface_width; }
int offscreen_height() { return surface_height; }
