// win32/gl_entry_points.cpp: the calls of gl_entry_points.h defined here by
// their OpenGL names, each forwarding to the current driver's entry point,
// fetched once by load_gl_entry_points (main thread, context current) with
// wglGetProcAddress. A call made before a successful load, or after one that
// failed, does nothing (and glCheckFramebufferStatus answers 0: incomplete).
#define GL_GLEXT_PROTOTYPES 1
#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/gl/gl_entry_points.h"

namespace {

PFNGLGENFRAMEBUFFERSPROC gen_framebuffers;
PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers;
PFNGLBINDFRAMEBUFFERPROC bind_framebuffer;
PFNGLFRAMEBUFFERRENDERBUFFERPROC framebuffer_renderbuffer;
PFNGLCHECKFRAMEBUFFERSTATUSPROC check_framebuffer_status;
PFNGLGENRENDERBUFFERSPROC gen_renderbuffers;
PFNGLDELETERENDERBUFFERSPROC delete_renderbuffers;
PFNGLBINDRENDERBUFFERPROC bind_renderbuffer;
PFNGLRENDERBUFFERSTORAGEPROC renderbuffer_storage;
PFNGLBLITFRAMEBUFFERPROC blit_framebuffer;
PFNGLCLIPCONTROLPROC clip_control;
bool loaded;

// wglGetProcAddress answers a few small values besides null for "missing".
template <typename T> bool fetch(T& entry, const char* name)
{
    PROC address = wglGetProcAddress(name);
    const auto value = reinterpret_cast<INT_PTR>(address);
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1) return false;
    entry = reinterpret_cast<T>(reinterpret_cast<void (*)()>(address));
    return true;
}

}  // namespace

bool load_gl_entry_points()
{
    loaded = fetch(gen_framebuffers, "glGenFramebuffers") && fetch(delete_framebuffers, "glDeleteFramebuffers") &&
        fetch(bind_framebuffer, "glBindFramebuffer") && fetch(framebuffer_renderbuffer, "glFramebufferRenderbuffer") &&
        fetch(check_framebuffer_status, "glCheckFramebufferStatus") && fetch(gen_renderbuffers, "glGenRenderbuffers") &&
        fetch(delete_renderbuffers, "glDeleteRenderbuffers") && fetch(bind_renderbuffer, "glBindRenderbuffer") &&
        fetch(renderbuffer_storage, "glRenderbufferStorage") && fetch(blit_framebuffer, "glBlitFramebuffer");
    // Clip control is newer (OpenGL 4.5); present.cpp asks the driver for it
    // before calling, so its absence fails nothing.
    if (!fetch(clip_control, "glClipControl")) clip_control = nullptr;
    return loaded;
}

extern "C" {

void APIENTRY glGenFramebuffers(GLsizei n, GLuint* names)
{
    if (loaded) gen_framebuffers(n, names);
}
void APIENTRY glDeleteFramebuffers(GLsizei n, const GLuint* names)
{
    if (loaded) delete_framebuffers(n, names);
}
void APIENTRY glBindFramebuffer(GLenum target, GLuint name)
{
    if (loaded) bind_framebuffer(target, name);
}
void APIENTRY glFramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbuffer_target,
                                        GLuint renderbuffer)
{
    if (loaded) framebuffer_renderbuffer(target, attachment, renderbuffer_target, renderbuffer);
}
GLenum APIENTRY glCheckFramebufferStatus(GLenum target) { return loaded ? check_framebuffer_status(target) : 0; }
void APIENTRY glGenRenderbuffers(GLsizei n, GLuint* names)
{
    if (loaded) gen_renderbuffers(n, names);
}
void APIENTRY glDeleteRenderbuffers(GLsizei n, const GLuint* names)
{
    if (loaded) delete_renderbuffers(n, names);
}
void APIENTRY glBindRenderbuffer(GLenum target, GLuint name)
{
    if (loaded) bind_renderbuffer(target, name);
}
void APIENTRY glRenderbufferStorage(GLenum target, GLenum format, GLsizei width, GLsizei height)
{
    if (loaded) renderbuffer_storage(target, format, width, height);
}
void APIENTRY glBlitFramebuffer(GLint source_x0, GLint source_y0, GLint source_x1, GLint source_y1, GLint x0, GLint y0,
                                GLint x1, GLint y1, GLbitfield mask, GLenum filter)
{
    if (loaded) blit_framebuffer(source_x0, source_y0, source_x1, source_y1, x0, y0, x1, y1, mask, filter);
}
void APIENTRY glClipControl(GLenum origin, GLenum depth)
{
    if (clip_control) clip_control(origin, depth);
}

}  // extern "C"
