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
 * scene_probe_win_cut.cpp adds a line "<seconds> cut=<scene> ..." at each
 * tick of the timeline that changes the scene, through probe_log_line, and
 * can hold one moment (SCENE_PROBE_HOLD). With a moment held and
 * SCENE_PROBE_FRAME naming a file, the third frame swapped after the hold
 * (the first drawn wholly from the held state may be the second) is read
 * back from the window's back buffer before its swap and written there as a
 * binary PPM, top row first, and a line "<seconds> frame=<w>x<h>" logged.
 * Lines are written whole with WriteFile, so an end through TerminateProcess
 * (the demo's way out on Windows) loses none. The frame lines' format is the
 * Linux probe's: scripts/lib/scene_log.sh reads both. The frame wrappers run on the main thread, as the calls they
 * wrap; probe_log_line on any thread (the log is opened once, by whichever
 * thread comes first, and each line is one append). */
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
static HANDLE log_file = INVALID_HANDLE_VALUE;
static INIT_ONCE log_once = INIT_ONCE_STATIC_INIT;

static BOOL CALLBACK open_log(PINIT_ONCE once, PVOID parameter, PVOID* context)
{
    (void)once, (void)parameter, (void)context;
    const char* path = getenv("SCENE_PROBE_LOG");
    if (path)
        log_file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    return TRUE;
}

/* Writes "<seconds> <text>\n" to the log as one append; nothing without a log. */
void probe_log_line(const char* text)
{
    InitOnceExecuteOnce(&log_once, open_log, NULL, NULL);
    if (log_file == INVALID_HANDLE_VALUE) return;
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    /* 100 ns ticks since 1601 to milliseconds since 1970. */
    const unsigned long long ticks = ((unsigned long long)now.dwHighDateTime << 32) | now.dwLowDateTime;
    const unsigned long long ms = (ticks - 116444736000000000ULL) / 10000ULL;
    char line[4200];
    const int length = snprintf(line, sizeof line, "%llu.%03llu %s\n", ms / 1000ULL, ms % 1000ULL, text);
    DWORD written = 0;
    if (length > 0 && length < (int)sizeof line) WriteFile(log_file, line, (DWORD)length, &written, NULL);
}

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
    char text[4096];
    int length = 0;
    text[0] = '\0';
    for (int i = 0; i < frame_count && length < (int)sizeof text - 2 * name_size; ++i) {
        const char* image = image_of[frame_order[i]][0] ? image_of[frame_order[i]] : "untextured";
        length += snprintf(text + length, sizeof text - (size_t)length, "%s%s", length ? " " : "", image);
    }
    if (triangles) length += snprintf(text + length, sizeof text - (size_t)length, "%striangles", length ? " " : "");
    snprintf(text + length, sizeof text - (size_t)length, "%stwinkle=%d", length ? " " : "", twinkle_index);
    probe_log_line(text);
    for (int i = 0; i < frame_count; ++i) bound_this_frame[frame_order[i]] = 0;
    frame_count = 0;
    triangles = 0;
}

int probe_held(void); /* scene_probe_win_cut.cpp */

/* The window's back buffer to the PPM file `path`; false when anything fails. */
static int write_frame(const char* path, int* width_out, int* height_out)
{
    RECT area;
    HWND window = WindowFromDC(wglGetCurrentDC());
    if (!window || !GetClientRect(window, &area)) return 0;
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return 0;
    unsigned char* pixels = malloc((size_t)width * (size_t)height * 3);
    if (!pixels) return 0;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    FILE* file = fopen(path, "wb");
    int written = file != NULL && fprintf(file, "P6\n%d %d\n255\n", width, height) > 0;
    for (int y = height - 1; written && y >= 0; --y)
        written = fwrite(pixels + (size_t)y * (size_t)width * 3, 3, (size_t)width, file) == (size_t)width;
    if (file && fclose(file) != 0) written = 0;
    free(pixels);
    *width_out = width;
    *height_out = height;
    return written;
}

static int swaps_held;

void __real_glutSwapBuffers(void);
void __wrap_glutSwapBuffers(void)
{
    end_frame();
    const char* path = getenv("SCENE_PROBE_FRAME");
    if (path && probe_held() && ++swaps_held == 3) {
        int width = 0, height = 0;
        char text[64];
        if (write_frame(path, &width, &height))
            snprintf(text, sizeof text, "frame=%dx%d", width, height);
        else
            snprintf(text, sizeof text, "frame=failed");
        probe_log_line(text);
    }
    __real_glutSwapBuffers();
}
