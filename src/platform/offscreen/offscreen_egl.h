// offscreen_egl.h: what both offscreen back ends (platform/offscreen/offscreen.cpp over
// libGL, gles/egl/offscreen_es.cpp under our OpenGL 1.1 layer) do with EGL
// alike: Mesa's surfaceless display and the release of a context.
//
// offscreen_egl_display(api) gets Mesa's surfaceless display, initialises it
// and binds `api` (EGL_OPENGL_API or EGL_OPENGL_ES_API); EGL_NO_DISPLAY when
// any step fails (with nothing left initialised). offscreen_egl_release
// makes nothing current, destroys the surface and the context that are set,
// terminates the display and sets all three back to their EGL_NO_ values;
// it does nothing on EGL_NO_DISPLAY. offscreen_egl_config chooses the first
// config for `renderable` (EGL_OPENGL_BIT, EGL_OPENGL_ES2_BIT) with 8-bit
// RGBA: with `pbuffer`, one that has pbuffers and a 24-bit depth buffer;
// without, any (for drawing into a framebuffer object); false when there is
// none. The thread that owns the context.
#pragma once

#include <EGL/egl.h>

EGLDisplay offscreen_egl_display(EGLenum api);
void offscreen_egl_release(EGLDisplay& display, EGLContext& context, EGLSurface& surface);
bool offscreen_egl_config(EGLDisplay display, EGLint renderable, bool pbuffer, EGLConfig* config);
