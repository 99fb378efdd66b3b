// present.cpp: the 640x480 picture on a window of any size: the offscreen
// framebuffer the frame is drawn into and its scaling into the window.
//
// Main thread only. present_open runs once at start-up with the window's
// context current; frame_viewport runs in reshape, present_begin and
// present_end around each frame in display. The scaling is a framebuffer
// blit, which touches none of the fixed-function state the frame relies on
// (viewport, matrices, enables, colour, bound texture). The frame is drawn
// with the clip origin at the upper left where the driver has clip control:
// the framebuffer then holds the picture top row first, the way Mesa draws
// into a window, so the rasteriser covers the same pixels as in a window and
// the frame equals the one a 640x480 window shows pixel for pixel (drawn the
// other way up, a few pixels a frame at polygon edges differ on llvmpipe); the
// blit turns it the right way up. Where the X server can scale (XRender and
// MIT-SHM, platform/x_present.h) it does so instead of the blit, and the frame
// is not swapped: the window never receives the full-size GL buffer. Where framebuffer objects are missing (an
// OpenGL before 3.0 without the ARB extension, or an incomplete framebuffer)
// present_open returns false and the frames are drawn straight into the window.
#define GL_GLEXT_PROTOTYPES 1  // before any OpenGL header: the framebuffer calls
#include "driver/present.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <cstring>

#include "platform/framebuffer.h"
#include "platform/gl_entry_points.h"
#include "platform/x_present.h"

GLuint picture_framebuffer, picture_colour, picture_depth;  // written by present_open and present_close only
bool picture_top_row_first;                                 // written by present_open and present_close only

namespace {

constexpr int picture_width = 640, picture_height = 480;

// The framebuffer that stands for the window (0 under GLUT), taken when the
// framebuffer is made; written by present_open and present_close only.
GLint window_framebuffer = 0;

// The window's size and whether frames go to the framebuffer; written by
// frame_viewport only (and cleared by present_close).
int window_width = picture_width, window_height = picture_height;
bool scaled = false;

// Whether the context's OpenGL is at least major.minor or has the extension
// (the extension list holds whole names, each followed by a space or the end).
bool driver_has(long major, long minor, const char* extension)
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version) {
        char* end = nullptr;
        const long have_major = std::strtol(version, &end, 10);
        const long have_minor = *end == '.' ? std::strtol(end + 1, nullptr, 10) : 0;
        if (have_major > major || (have_major == major && have_minor >= minor)) return true;
    }
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const size_t length = std::strlen(extension);
    for (const char* at = list; at && (at = std::strstr(at, extension)) != nullptr; at += length)
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
    return false;
}

}  // namespace

bool present_open()
{
    if (picture_framebuffer != 0) return true;
    // Framebuffer objects with blits are core from OpenGL 3.0. This says
    // whether the driver behind the context has them; their entry points are
    // then made callable (fetched from the driver where the OpenGL library
    // does not export them, platform/gl_entry_points.h).
    if (!driver_has(3, 0, "GL_ARB_framebuffer_object") || !load_gl_entry_points()) return false;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window_framebuffer);
    const bool complete =
        framebuffer_make(picture_width, picture_height, picture_framebuffer, picture_colour, picture_depth);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(window_framebuffer));
    if (!complete) present_close();
    picture_top_row_first = complete && driver_has(4, 5, "GL_ARB_clip_control");
    // The X server scales when it can (XRender over shared memory); without
    // those, or without a window (an offscreen test), the blit below does.
    if (complete) x_present_open(picture_width, picture_height);
    return complete;
}

void present_close()
{
    x_present_close();
    framebuffer_delete(picture_framebuffer, picture_colour, picture_depth);
    window_framebuffer = 0;
    picture_top_row_first = false;
    scaled = false;
}

PictureRect centred_picture(int width, int height)
{
    int picture_w = width, picture_h = height;
    if (width * 3 > height * 4)
        picture_w = (height * 4 + 1) / 3;
    else
        picture_h = (width * 3 + 2) / 4;
    if (picture_w < 1) picture_w = 1;
    if (picture_h < 1) picture_h = 1;
    return {(width - picture_w) / 2, (height - picture_h) / 2, picture_w, picture_h};
}

PictureRect frame_viewport(int width, int height)
{
    if (height < 1) height = 1;
    window_width = width;
    window_height = height;
    scaled = picture_framebuffer != 0 && (width != picture_width || height != picture_height);
    if (scaled) return {0, 0, picture_width, picture_height};
    return centred_picture(width, height);
}

void present_begin()
{
    if (!scaled) return;
    glBindFramebuffer(GL_FRAMEBUFFER, picture_framebuffer);
    if (picture_top_row_first) glClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
}

bool present_end()
{
    if (!scaled) return false;
    const PictureRect picture = centred_picture(window_width, window_height);
    if (x_present_ready()) {
        // Read from the picture's framebuffer, then the window's bound again
        // for the next frame's start; the rectangle counted from the top.
        x_present_show(picture_top_row_first, picture.x, window_height - picture.y - picture.height, picture.width,
                       picture.height, window_width, window_height);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(window_framebuffer));
        if (picture_top_row_first) glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        return true;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(window_framebuffer));
    // The whole window cleared, then the picture over it: on llvmpipe a whole
    // clear costs a fifth of clearing the two borders alone with the scissor.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (picture_top_row_first) glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    const int bottom = picture_top_row_first ? picture_height : 0;
    glBlitFramebuffer(0, bottom, picture_width, picture_height - bottom, picture.x, picture.y,
                      picture.x + picture.width, picture.y + picture.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(window_framebuffer));
    return false;
}
