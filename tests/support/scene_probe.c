/* scene_probe.c: a recorder of what the real demo draws in each frame, for the
 * end-to-end tests. Preloaded into build/demo (LD_PRELOAD), it wraps a few
 * OpenGL calls and forwards each to the real one:
 *   fopen/fopen64 of "imgz/<name>.png" and the glTexImage2D that follows name
 *     the texture bound at that moment after its image;
 *   glBindTexture notes the images a frame binds, glBegin(GL_TRIANGLES) that
 *     it draws triangles;
 *   glXSwapBuffers ends the frame (and so does XRenderComposite, with which
 *     the X server shows a scaled frame instead of a swap): one line "<seconds> <image> ... [triangles]"
 *     goes to the file named by SCENE_PROBE_LOG (the wall clock's seconds
 *     since 1970 at the swap, as $EPOCHREALTIME gives them in bash; images
 *     in the order first bound, "untextured" for texture 0).
 * Lines are written whole with write(2), so an end through _exit loses none.
 * Built by the end-to-end scripts with cc -shared -fPIC ... -ldl. */
#define _GNU_SOURCE
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/extensions/Xrender.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define max_textures 1024
#define name_size 32

static char image_of[max_textures][name_size]; /* texture name -> image */
static char opened[name_size];                 /* the image opened last */
static GLuint bound;
static unsigned char bound_this_frame[max_textures];
static GLuint frame_order[max_textures];
static int frame_count;
static int triangles;
static int log_fd = -2;

static void* real(const char* name)
{
    void* symbol = dlsym(RTLD_NEXT, name);
    if (!symbol) abort();
    return symbol;
}

static void note_image(const char* path)
{
    const char* at = path ? strstr(path, "imgz/") : NULL;
    if (!at) return;
    at += 5;
    const char* dot = strrchr(at, '.');
    size_t length = dot ? (size_t)(dot - at) : strlen(at);
    if (length >= name_size) length = name_size - 1;
    memcpy(opened, at, length);
    opened[length] = '\0';
}

FILE* fopen(const char* path, const char* mode)
{
    static FILE* (*next)(const char*, const char*);
    if (!next) next = (FILE * (*)(const char*, const char*)) real("fopen");
    note_image(path);
    return next(path, mode);
}

FILE* fopen64(const char* path, const char* mode)
{
    static FILE* (*next)(const char*, const char*);
    if (!next) next = (FILE * (*)(const char*, const char*)) real("fopen64");
    note_image(path);
    return next(path, mode);
}

void glTexImage2D(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const void* pixels)
{
    static void (*next)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
    if (!next) next = (void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))real(
                   "glTexImage2D");
    if (opened[0] && bound < max_textures) {
        memcpy(image_of[bound], opened, name_size);
        opened[0] = '\0';
    }
    next(target, level, internal, width, height, border, format, type, pixels);
}

void glBindTexture(GLenum target, GLuint texture)
{
    static void (*next)(GLenum, GLuint);
    if (!next) next = (void (*)(GLenum, GLuint))real("glBindTexture");
    bound = texture;
    if (texture < max_textures && !bound_this_frame[texture]) {
        bound_this_frame[texture] = 1;
        frame_order[frame_count++] = texture;
    }
    next(target, texture);
}

void glBegin(GLenum mode)
{
    static void (*next)(GLenum);
    if (!next) next = (void (*)(GLenum))real("glBegin");
    if (mode == GL_TRIANGLES) triangles = 1;
    next(mode);
}

static void end_frame(void)
{
    if (log_fd == -2) {
        const char* path = getenv("SCENE_PROBE_LOG");
        log_fd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644) : -1;
    }
    if (log_fd >= 0) {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        char line[4096];
        int length = snprintf(line, sizeof line, "%lld.%03ld", (long long)now.tv_sec, now.tv_nsec / 1000000);
        for (int i = 0; i < frame_count && length < (int)sizeof line - 2 * name_size; ++i) {
            const char* image = image_of[frame_order[i]][0] ? image_of[frame_order[i]] : "untextured";
            length += snprintf(line + length, sizeof line - (size_t)length, " %s", image);
        }
        if (triangles) length += snprintf(line + length, sizeof line - (size_t)length, " triangles");
        line[length++] = '\n';
        if (write(log_fd, line, (size_t)length) < 0) log_fd = -1;
    }
    for (int i = 0; i < frame_count; ++i) bound_this_frame[frame_order[i]] = 0;
    frame_count = 0;
    triangles = 0;
}

void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    static void (*next)(Display*, GLXDrawable);
    if (!next) next = (void (*)(Display*, GLXDrawable))real("glXSwapBuffers");
    end_frame();
    next(display, drawable);
}

void XRenderComposite(Display* display, int op, Picture source, Picture mask, Picture target, int source_x,
                      int source_y, int mask_x, int mask_y, int x, int y, unsigned int width, unsigned int height)
{
    static void (*next)(Display*, int, Picture, Picture, Picture, int, int, int, int, int, int, unsigned int,
                        unsigned int);
    if (!next)
        next = (void (*)(Display*, int, Picture, Picture, Picture, int, int, int, int, int, int, unsigned int,
                         unsigned int))real("XRenderComposite");
    end_frame();
    next(display, op, source, mask, target, source_x, source_y, mask_x, mask_y, x, y, width, height);
}
