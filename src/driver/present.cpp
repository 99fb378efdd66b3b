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
// blit turns it the right way up. On a software renderer, where the X server
// can scale (XRender and MIT-SHM, platform/window/server_scaling.h), it does so instead of
// the blit, and the frame is not swapped: the window never receives the
// full-size GL buffer; should the server refuse that path up to its first
// picture, the blit takes over for good, from that very frame. On a hardware
// renderer the blit always scales and the swap is paced by a swap interval of
// 1 where GLX offers one (platform/gl/present_choice.h). Where framebuffer
// objects are missing (an OpenGL before 3.0 without the ARB extension, or an
// incomplete framebuffer) present_open returns false and the frames are drawn
// straight into the window. With DEMO_VERBOSE=1 present_open prints one line
// on stderr: the renderer, the path and the swap interval.
#define GL_GLEXT_PROTOTYPES 1  // before any OpenGL header: the framebuffer calls
#include "driver/present.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>

#include "platform/gl/framebuffer.h"
#include "platform/gl/gl_entry_points.h"
#include "platform/gl/gl_version.h"
#include "platform/gl/present_choice.h"
#include "platform/process/verbose.h"
#include "platform/window/server_scaling.h"
#include "platform/window/swap_interval.h"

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

// Whether the context's OpenGL is at least major.minor or lists the extension.
bool driver_has(long major, long minor, const char* extension)
{
    const GlVersion version = gl_version_of(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    if (!version.es && gl_version_at_least(version, major, minor)) return true;
    return extension_listed(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), extension);
}

// DEMO_VERBOSE=1: one line on stderr naming the path present_open took.
void tell_path(const char* renderer, PresentChoice choice, bool paced, bool complete, bool server)
{
    const char* path = "OpenGL scales a picture of another size";
    if (!complete)
        path = "no framebuffer objects: a window of another size gets the frame in its centred rectangle";
    else if (server)
        path = "the X server scales a picture of another size (XRender, MIT-SHM)";
    else if (choice.server_scales)
        path = "OpenGL scales a picture of another size (the X server cannot)";
    std::fprintf(stderr, "prism-weather: presenting: renderer \"%s\" (%s): %s; swap interval %s%s\n",
                 renderer ? renderer : "", choice.server_scales ? "software" : "hardware", path,
                 paced ? "1 through " : "the driver's", paced ? swap_control_name(choice.swap_control) : "");
}

}  // namespace

bool present_open()
{
    if (picture_framebuffer != 0) return true;
    // The path of a scaled picture and the pacing of swaps, from the renderer:
    // a hardware one swaps once per vertical blank where GLX offers that.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const PresentChoice choice = choose_present(renderer, swap_control_extensions());
    const bool paced = swap_interval_one(choice.swap_control);
    // Framebuffer objects with blits are core from OpenGL 3.0. This says
    // whether the driver behind the context has them; their entry points are
    // then made callable (fetched from the driver where the OpenGL library
    // does not export them, platform/gl/gl_entry_points.h).
    bool complete = false;
    if (driver_has(3, 0, "GL_ARB_framebuffer_object") && load_gl_entry_points()) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window_framebuffer);
        complete = framebuffer_make(picture_width, picture_height, picture_framebuffer, picture_colour, picture_depth);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(window_framebuffer));
        if (!complete) present_close();
    }
    picture_top_row_first = complete && driver_has(4, 5, "GL_ARB_clip_control");
    // On a software renderer the X server scales when it can (XRender over
    // shared memory); without those, or without a window (an offscreen test),
    // the blit below does.
    const bool server = complete && choice.server_scales && server_scaling_open(picture_width, picture_height);
    if (verbose_errors()) tell_path(renderer, choice, paced, complete, server);
    return complete;
}

void present_close()
{
    server_scaling_close();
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
    // Read from the picture's framebuffer, the rectangle counted from the top.
    // Should the server refuse the first picture, the blit below shows this
    // frame and every later one.
    if (server_scaling_ready() &&
        server_scaling_show(picture_top_row_first, picture.x, window_height - picture.y - picture.height, picture.width,
                            picture.height, window_width, window_height)) {
        // The window's framebuffer bound again for the next frame's start.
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
