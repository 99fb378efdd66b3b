/* framebuffer_probe.c: tells whether the real demo draws into a framebuffer
 * object of its own, for the end-to-end tests. Preloaded into build/demo
 * (LD_PRELOAD), it wraps glBindFramebuffer, forwards every call to the real
 * one, and the first time a framebuffer other than 0 is bound writes the line
 * "offscreen" to the file named by FRAMEBUFFER_PROBE_LOG. An empty file after
 * a run: the frames went straight to the window. A failing write is ignored
 * (the test then sees the empty file and fails on its own terms).
 * Built by the end-to-end scripts with cc -shared -fPIC ... -ldl. */
#define _GNU_SOURCE
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

static int written;

void glBindFramebuffer(GLenum target, GLuint framebuffer)
{
    static void (*next)(GLenum, GLuint);
    if (!next) next = (void (*)(GLenum, GLuint))dlsym(RTLD_NEXT, "glBindFramebuffer");
    if (!next) abort();
    if (framebuffer != 0 && !written) {
        written = 1;
        const char* path = getenv("FRAMEBUFFER_PROBE_LOG");
        int fd = path ? open(path, O_WRONLY | O_CREAT | O_APPEND, 0644) : -1;
        if (fd >= 0) {
            ssize_t ignored = write(fd, "offscreen\n", 10);
            (void)ignored;
            close(fd);
        }
    }
    next(target, framebuffer);
}
