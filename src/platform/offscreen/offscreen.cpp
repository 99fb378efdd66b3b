// offscreen.cpp: an OpenGL context without a display, for tests and tools.
//
// Mesa's EGL on its surfaceless platform gives a compatibility-profile context
// (llvmpipe) drawing into a width x height pbuffer with 8-bit RGBA and a 24-bit
// depth buffer. Where the driver offers no pbuffer config, the context is made
// current without a surface and draws into a framebuffer object of the same
// format instead. Whatever thread calls offscreen_open owns the context; every
// other call here must come from that thread. Failures: offscreen_open returns
// false and leaves nothing open; the other calls assume an open context. The
// read-back is offscreen_pixels.cpp, shared with the OpenGL ES back end.
#include "platform/offscreen/offscreen.h"
#include "platform/offscreen/offscreen_egl.h"

#define GL_GLEXT_PROTOTYPES 0
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>

#include "platform/gl/framebuffer.h"

// The open context; written only by offscreen_open and offscreen_close.
static EGLDisplay egl_display = EGL_NO_DISPLAY;
static EGLContext egl_context = EGL_NO_CONTEXT;
static EGLSurface egl_surface = EGL_NO_SURFACE;
static int surface_width = 0;
static int surface_height = 0;

// The framebuffer object of the surfaceless route (all 0 on the pbuffer
// route); written only by offscreen_open and offscreen_close.
static GLuint fbo_name = 0;
static GLuint fbo_colour = 0;
static GLuint fbo_depth = 0;

// Builds an RGBA8 + depth 24 framebuffer object and binds it for drawing and
// reading; false when the driver lacks framebuffer objects.
static bool make_framebuffer(int width, int height)
{
    if (!eglGetProcAddress("glGenFramebuffers")) return false;
    const bool complete = framebuffer_make(width, height, fbo_name, fbo_colour, fbo_depth);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return complete;
}

bool offscreen_open(int width, int height)
{
    offscreen_close();
    if (width <= 0 || height <= 0) return false;

    egl_display = offscreen_egl_display(EGL_OPENGL_API);
    if (egl_display == EGL_NO_DISPLAY) return false;

    EGLConfig config = nullptr;
    const bool pbuffer = offscreen_egl_config(egl_display, EGL_OPENGL_BIT, true, &config);
    if (!pbuffer && !offscreen_egl_config(egl_display, EGL_OPENGL_BIT, false, &config)) {
        offscreen_close();
        return false;
    }

    egl_context = eglCreateContext(egl_display, config, EGL_NO_CONTEXT, nullptr);
    if (egl_context == EGL_NO_CONTEXT) {
        offscreen_close();
        return false;
    }
    if (pbuffer) {
        const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        egl_surface = eglCreatePbufferSurface(egl_display, config, size);
        if (egl_surface == EGL_NO_SURFACE) {
            offscreen_close();
            return false;
        }
    }
    if (!eglMakeCurrent(egl_display, egl_surface, egl_surface, egl_context)) {
        offscreen_close();
        return false;
    }
    if (!pbuffer && !make_framebuffer(width, height)) {
        offscreen_close();
        return false;
    }
    surface_width = width;
    surface_height = height;
    return true;
}

void offscreen_close()
{
    if (egl_display == EGL_NO_DISPLAY) return;
    if (egl_context != EGL_NO_CONTEXT) framebuffer_delete(fbo_name, fbo_colour, fbo_depth);
    fbo_name = fbo_colour = fbo_depth = 0;
    offscreen_egl_release(egl_display, egl_context, egl_surface);
    surface_width = surface_height = 0;
}

int offscreen_width() { return surface_width; }
int offscreen_height() { return surface_height; }

// Reads one GL_3D_COLOR vertex (x, y, z, r, g, b, a) at buffer[*at].
static FeedbackVertex take_vertex(const std::vector<GLfloat>& buffer, size_t* at)
{
    FeedbackVertex v{};
    if (*at + 7 > buffer.size()) {
        *at = buffer.size();
        return v;
    }
    const GLfloat* f = buffer.data() + *at;
    v = FeedbackVertex{f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
    *at += 7;
    return v;
}

// Turns the first `used` values of a feedback buffer into primitives.
static std::vector<FeedbackPrimitive> parse_feedback(const std::vector<GLfloat>& buffer, size_t used)
{
    std::vector<FeedbackPrimitive> primitives;
    std::vector<GLfloat> values(buffer.begin(), buffer.begin() + static_cast<long>(used));
    size_t at = 0;
    while (at < used) {
        FeedbackPrimitive p{};
        p.token = static_cast<int>(values[at++]);
        size_t vertex_count = 0;
        switch (p.token) {
        case GL_POLYGON_TOKEN:
            if (at >= used) return primitives;
            vertex_count = static_cast<size_t>(values[at++]);
            break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN: vertex_count = 2; break;
        case GL_POINT_TOKEN:
        case GL_BITMAP_TOKEN:
        case GL_DRAW_PIXEL_TOKEN:
        case GL_COPY_PIXEL_TOKEN: vertex_count = 1; break;
        case GL_PASS_THROUGH_TOKEN:
            if (at < used) p.value = values[at++];
            break;
        default: return primitives;  // not a token: the buffer cannot be read further
        }
        for (size_t i = 0; i < vertex_count && at < used; ++i) {
            p.vertices.push_back(take_vertex(values, &at));
        }
        primitives.push_back(std::move(p));
    }
    return primitives;
}

std::vector<FeedbackPrimitive> offscreen_feedback(void (*draw)())
{
    // Grows fourfold while the buffer overflows, up to 256 MiB of floats.
    const size_t largest = size_t{1} << 26;
    for (size_t size = 1 << 14; size <= largest; size *= 4) {
        std::vector<GLfloat> buffer(size);
        glFeedbackBuffer(static_cast<GLsizei>(size), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        GLint used = glRenderMode(GL_RENDER);
        if (used >= 0) return parse_feedback(buffer, static_cast<size_t>(used));
    }
    return {};
}
