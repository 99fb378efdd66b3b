// present.cpp: the 640x480 picture on a window of any size: the offscreen
// framebuffer the frame is drawn into and its scaling into the window.
//
// Main thread only. present_open runs once at start-up with the window's
// context current; frame_viewport runs in reshape, present_begin and
// present_end around each frame in display. The scaling is a framebuffer
// blit, which touches none of the fixed-function state the frame relies on
// (viewport, matrices, enables, colour, bound texture). Where framebuffer
// objects are missing (an OpenGL before 3.0 without the ARB extension, or an
// incomplete framebuffer) present_open returns false and the frames are drawn
// straight into the window.
#include "driver/present.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <cstring>

GLuint picture_framebuffer, picture_colour, picture_depth;  // written by present_open only

namespace {

constexpr int picture_width = 640, picture_height = 480;

// The framebuffer that stands for the window (0 under GLUT), taken when the
// framebuffer is made; written by present_open only.
GLint window_framebuffer = 0;

// The window's size and whether frames go to the framebuffer; written by
// frame_viewport only.
int window_width = picture_width, window_height = picture_height;
bool scaled = false;

// Entry points, looked up by present_open; null until then.
PFNGLGENFRAMEBUFFERSPROC gen_framebuffers;
PFNGLBINDFRAMEBUFFERPROC bind_framebuffer;
PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers;
PFNGLGENRENDERBUFFERSPROC gen_renderbuffers;
PFNGLBINDRENDERBUFFERPROC bind_renderbuffer;
PFNGLDELETERENDERBUFFERSPROC delete_renderbuffers;
PFNGLRENDERBUFFERSTORAGEPROC renderbuffer_storage;
PFNGLFRAMEBUFFERRENDERBUFFERPROC framebuffer_renderbuffer;
PFNGLCHECKFRAMEBUFFERSTATUSPROC check_framebuffer_status;
PFNGLBLITFRAMEBUFFERPROC blit_framebuffer;

template <typename Function> bool look_up(Function* function, const char* name)
{
    *function = reinterpret_cast<Function>(glutGetProcAddress(name));
    return *function != nullptr;
}

// Framebuffer objects with blits are core from OpenGL 3.0 and come with
// GL_ARB_framebuffer_object before that.
bool driver_has_framebuffers()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version && std::atoi(version) >= 3) return true;
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, "GL_ARB_framebuffer_object");
}

bool look_up_entry_points()
{
    return look_up(&gen_framebuffers, "glGenFramebuffers") && look_up(&bind_framebuffer, "glBindFramebuffer") &&
        look_up(&delete_framebuffers, "glDeleteFramebuffers") && look_up(&gen_renderbuffers, "glGenRenderbuffers") &&
        look_up(&bind_renderbuffer, "glBindRenderbuffer") && look_up(&delete_renderbuffers, "glDeleteRenderbuffers") &&
        look_up(&renderbuffer_storage, "glRenderbufferStorage") &&
        look_up(&framebuffer_renderbuffer, "glFramebufferRenderbuffer") &&
        look_up(&check_framebuffer_status, "glCheckFramebufferStatus") &&
        look_up(&blit_framebuffer, "glBlitFramebuffer");
}

// Clears the part of the window's framebuffer outside the picture to black.
void clear_borders(const PictureRect& picture)
{
    PictureRect borders[2];
    if (picture.width < window_width) {  // left and right
        const int right = picture.x + picture.width;
        borders[0] = {0, 0, picture.x, window_height};
        borders[1] = {right, 0, window_width - right, window_height};
    } else {  // bottom and top
        const int top = picture.y + picture.height;
        borders[0] = {0, 0, window_width, picture.y};
        borders[1] = {0, top, window_width, window_height - top};
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    for (const PictureRect& border : borders) {
        if (border.width <= 0 || border.height <= 0) continue;
        glScissor(border.x, border.y, border.width, border.height);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace

bool present_open()
{
    if (picture_framebuffer != 0) return true;
    if (!driver_has_framebuffers() || !look_up_entry_points()) return false;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window_framebuffer);
    GLint renderbuffer_before = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer_before);

    gen_renderbuffers(1, &picture_colour);
    bind_renderbuffer(GL_RENDERBUFFER, picture_colour);
    renderbuffer_storage(GL_RENDERBUFFER, GL_RGBA8, picture_width, picture_height);
    gen_renderbuffers(1, &picture_depth);
    bind_renderbuffer(GL_RENDERBUFFER, picture_depth);
    renderbuffer_storage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, picture_width, picture_height);
    bind_renderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer_before));
    gen_framebuffers(1, &picture_framebuffer);
    bind_framebuffer(GL_FRAMEBUFFER, picture_framebuffer);
    framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, picture_colour);
    framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, picture_depth);
    const bool complete = check_framebuffer_status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    bind_framebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(window_framebuffer));
    if (!complete) {
        delete_framebuffers(1, &picture_framebuffer);
        delete_renderbuffers(1, &picture_colour);
        delete_renderbuffers(1, &picture_depth);
        picture_framebuffer = picture_colour = picture_depth = 0;
    }
    return complete;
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
    if (scaled) bind_framebuffer(GL_FRAMEBUFFER, picture_framebuffer);
}

void present_end()
{
    if (!scaled) return;
    const PictureRect picture = centred_picture(window_width, window_height);
    bind_framebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(window_framebuffer));
    clear_borders(picture);
    blit_framebuffer(0, 0, picture_width, picture_height, picture.x, picture.y, picture.x + picture.width,
                     picture.y + picture.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    bind_framebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(window_framebuffer));
}
