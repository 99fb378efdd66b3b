/* scene_probe_win.c: the scene probe of scene_probe.c for the Windows
 * program, where nothing can be preloaded: linked into
 * prism-weather-probed.exe only (src/windows/CMakeLists.txt), around calls
 * the program makes, renamed at link time with -Wl,--wrap:
 *   png_load_texture names the texture it returns after its image;
 *   glBindTexture notes the images a frame binds, glBegin(GL_TRIANGLES) that
 *     it draws triangles (both imported from opengl32.dll: their import
 *     slots __imp_gl... are what is wrapped, with pointers of our own);
 *   glutSwapBuffers ends the frame: one line "<seconds> <image> ...
 *     [triangles] twinkle=<n>" goes to the file named by SCENE_PROBE_LOG
 *     (the wall clock's seconds since 1970, as on Linux; images in the order
 *     first bound, "untextured" for texture 0; n the frame's twinkle_index,
 *     the driver's global, which follows the C library's rand()).
 * Lines are written whole with WriteFile, so an end through ExitProcess loses
 * none. The log's format is the Linux probe's: scripts/lib/scene_log.sh reads
 * both. Main thread only, as the calls it wraps. */
#include <windows.h>

#include <GL/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern int twinkle_index; /* driver/frame.h */

#define max_textures 1024
#define name_size 32

static char image_of[max_textures][name_size]; /* texture name -> image */
static unsigned char bound_this_frame[max_textures];
static GLuint frame_order[max_textures];
static int frame_count;
static int triangles;
static HANDLE log_file;
static int log_opened;

/* The program's png_load_texture (C++: its mangled name). */
GLuint __real__Z16png_load_texturePKciiii(const char* path, int alpha_mode, GLint wrap, GLint min_filter,
                                          GLint mag_filter);
GLuint __wrap__Z16png_load_texturePKciiii(const char* path, int alpha_mode, GLint wrap, GLint min_filter,
                                          GLint mag_filter)
{
    const GLuint texture = __real__Z16png_load_texturePKciiii(path, alpha_mode, wrap, min_filter, mag_filter);
    const char* at = path ? strstr(path, "imgz/") : NULL;
    if (texture != 0 && texture < max_textures && at) {
        at += 5;
        const char* dot = strrchr(at, '.');
        size_t length = dot ? (size_t)(dot - at) : strlen(at);
        if (length >= name_size) length = name_size - 1;
        memcpy(image_of[texture], at, length);
        image_of[texture][length] = '\0';
    }
    return texture;
}

static void APIENTRY probe_bind_texture(GLenum target, GLuint texture);
static void APIENTRY probe_begin(GLenum mode);
extern void(APIENTRY* __real___imp_glBindTexture)(GLenum, GLuint);
extern void(APIENTRY* __real___imp_glBegin)(GLenum);
void(APIENTRY* __wrap___imp_glBindTexture)(GLenum, GLuint) = probe_bind_texture;
void(APIENTRY* __wrap___imp_glBegin)(GLenum) = probe_begin;

static void APIENTRY probe_bind_texture(GLenum target, GLuint texture)
{
    if (texture < max_textures && !bound_this_frame[texture]) {
        bound_this_frame[texture] = 1;
        frame_order[frame_count++] = texture;
    }
    __real___imp_glBindTexture(target, texture);
}

static void APIENTRY probe_begin(GLenum mode)
{
    if (mode == GL_TRIANGLES) triangles = 1;
    __real___imp_glBegin(mode);
}

static void end_frame(void)
{
    if (!log_opened) {
        log_opened = 1;
        const char* path = getenv("SCENE_PROBE_LOG");
        log_file = path ? CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, NULL)
                        : INVALID_HANDLE_VALUE;
    }
    if (log_file != INVALID_HANDLE_VALUE) {
        FILETIME now;
        GetSystemTimePreciseAsFileTime(&now);
        /* 100 ns ticks since 1601 to milliseconds since 1970. */
        const unsigned long long ticks = ((unsigned long long)now.dwHighDateTime << 32) | now.dwLowDateTime;
        const unsigned long long ms = (ticks - 116444736000000000ULL) / 10000ULL;
        char line[4096];
        int length = snprintf(line, sizeof line, "%llu.%03llu", ms / 1000ULL, ms % 1000ULL);
        for (int i = 0; i < frame_count && length < (int)sizeof line - 2 * name_size; ++i) {
            const char* image = image_of[frame_order[i]][0] ? image_of[frame_order[i]] : "untextured";
            length += snprintf(line + length, sizeof line - (size_t)length, " %s", image);
        }
        if (triangles) length += snprintf(line + length, sizeof line - (size_t)length, " triangles");
        length += snprintf(line + length, sizeof line - (size_t)length, " twinkle=%d", twinkle_index);
        line[length++] = '\n';
        DWORD written = 0;
        if (!WriteFile(log_file, line, (DWORD)length, &written, NULL)) log_file = INVALID_HANDLE_VALUE;
    }
    for (int i = 0; i < frame_count; ++i) bound_this_frame[frame_order[i]] = 0;
    frame_count = 0;
    triangles = 0;
}

void __real_glutSwapBuffers(void);
void __wrap_glutSwapBuffers(void)
{
    end_frame();
    __real_glutSwapBuffers();
}
