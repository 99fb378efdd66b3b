// offscreen_pixels.cpp: the read-back of platform/offscreen/offscreen.h, one source for
// both offscreen back ends: compiled against libGL for offscreen.cpp's
// context, and against our OpenGL 1.1 layer for the OpenGL ES one
// (gles/egl/offscreen_es.cpp), where gles/include/GL/gl.h maps these calls
// onto the layer's (which draws what it has collected before it reads).
// The thread that owns the offscreen context; an empty picture when none is
// open.
#include <GL/gl.h>

#include <algorithm>

#include "platform/offscreen/offscreen.h"

std::vector<uint8_t> offscreen_render(void (*draw)())
{
    draw();
    glFinish();
    return offscreen_read_pixels();
}

std::vector<uint8_t> offscreen_read_pixels()
{
    const int width = offscreen_width(), height = offscreen_height();
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> bottom_up(row * static_cast<size_t>(height));
    std::vector<uint8_t> top_down(bottom_up.size());
    if (bottom_up.empty()) return top_down;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = bottom_up.data() + row * static_cast<size_t>(height - 1 - y);
        std::copy(from, from + row, top_down.data() + row * static_cast<size_t>(y));
    }
    return top_down;
}
