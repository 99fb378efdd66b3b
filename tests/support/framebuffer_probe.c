/* framebuffer_probe.c: tells whether the real demo draws into a framebuffer
 * object of its own, for the end-to-end tests. Preloaded into build/demo
 * (LD_PRELOAD), it wraps glBindFramebuffer, forwards every call to the real
 * one, and the first time a framebuffer other than 0 is bound writes the line
 * "offscreen" to the file named by FRAMEBUFFER_PROBE_LOG. An empty file after
 * a run: the frames went straight to the window. It wraps XRenderComposite
 * too and writes "server-scaled" there the first time the demo calls it (the
 * X server scaled the picture instead of OpenGL). A failing write is ignored
 * (the test then sees the empty file and fails on its own terms).
 * Built by the end-to-end scripts with cc -shared -fPIC ... -ldl. */
#define _GNU_SOURCE
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <X11/extensions/Xrender.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

static int written, composited;

static void note(const char* line, size_t length)
{
    const char* path = getenv("FRAMEBUFFER_PROBE_LOG");
    int fd = path ? open(path, O_WRONLY | O_CREAT | O_APPEND, 0644) : -1;
    if (fd >= 0) {
        ssize_t ignored = write(fd, line, length);
        (void)ignored;
        close(fd);
    }
}

void glBindFramebuffer(GLenum target, GLuint framebuffer)
{
    static void (*next)(GLenum, GLuint);
    if (!next) next = (void (*)(GLenum, GLuint))dlsym(RTLD_NEXT, "glBindFramebuffer");
    if (!next) abort();
    if (framebuffer != 0 && !written) {
        written = 1;
        note("offscreen\n", 10);
    }
    next(target, framebuffer);
}

void XRenderComposite(Display* display, int op, Picture source, Picture mask, Picture target, int source_x,
                      int source_y, int mask_x, int mask_y, int x, int y, unsigned int width, unsigned int height)
{
    typedef void (*composite_call)(Display*, int, Picture, Picture, Picture, int, int, int, int, int, int,
                                   unsigned int, unsigned int);
    static composite_call next;
    if (!next) next = (composite_call)dlsym(RTLD_NEXT, "XRenderComposite");
    if (!next) abort();
    if (!composited) {
        composited = 1;
        note("server-scaled\n", 14);
    }
    next(display, op, source, mask, target, source_x, source_y, mask_x, mask_y, x, y, width, height);
}
