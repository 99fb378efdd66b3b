// x11/server_scaling.cpp: the picture scaled onto its window by the X server (XRender
// over MIT-SHM). See server_scaling.h.
//
// Per frame: make sure the server has taken the picture last held by the next
// image of a ring of three (XSync when Xlib has not yet heard so, about every
// third frame), glReadPixels into that shared XImage as BGRA (the byte order
// of a 32-bit little-endian true-colour pixel), XShmPutImage into the pixmap, then one
// XRenderComposite with a scaling transform and the bilinear filter onto the
// window, and a fill of the borders; XFlush, and the server works through it
// while the next frame is drawn (the first frame ends with the trap's XSync
// instead). The source repeats its edge pixels (pad), as
// OpenGL's linear scaling clamps to the edge, so the picture's outer pixels
// are not blended with transparent black.
#include "platform/window/server_scaling.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>

#include "platform/window/x11/x_trap.h"

namespace {

// All written by server_scaling_open and server_scaling_close only (main thread).
Display* display;
Window window;
int picture_width, picture_height;
// A ring of shared images, used in turn: each frame takes the next one.
constexpr int ring_size = 3;
XShmSegmentInfo segments[ring_size];
XImage* images[ring_size];
unsigned long put_request[ring_size];  // the sequence number of each image's last put
int next_image;
Pixmap pixmap;
GC gc;  // made for the pixmap (the screen's default GC may have another depth)
Picture source, target;
bool ready;
bool shown;  // whether a picture went to the window without an error

XFixed fixed(double value) { return XDoubleToFixed(value); }

// Makes shared image `at` and attaches it on both sides; false when any step
// fails (what was made is freed by server_scaling_close).
bool make_image(Visual* visual, int at)
{
    XShmSegmentInfo& segment = segments[at];
    segment.shmid = -1;
    images[at] = XShmCreateImage(display, visual, 24, ZPixmap, nullptr, &segment, picture_width, picture_height);
    XImage* image = images[at];
    if (!image || image->bits_per_pixel != 32 || image->byte_order != LSBFirst ||
        image->bytes_per_line != picture_width * 4)
        return false;
    segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * picture_height, IPC_CREAT | 0600);
    if (segment.shmid < 0) return false;
    void* address = shmat(segment.shmid, nullptr, 0);
    // Marked for removal at once: it goes when both sides have detached, even
    // if the process ends without server_scaling_close.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (reinterpret_cast<intptr_t>(address) == -1) return false;  // shmat's failure
    segment.shmaddr = image->data = static_cast<char*>(address);
    segment.readOnly = True;
    // A server that cannot reach our memory (another machine, another IPC
    // namespace) refuses the attach with an error, caught by the caller's trap.
    return XShmAttach(display, &segment) != False;
}

}  // namespace

bool server_scaling_ready() { return ready; }

bool server_scaling_open(int width, int height)
{
    if (ready) return true;
    display = glXGetCurrentDisplay();
    window = glXGetCurrentDrawable();
    if (!display || !window) return false;
    int event_base, error_base, major = 0, minor = 0;
    if (!XRenderQueryExtension(display, &event_base, &error_base) || !XRenderQueryVersion(display, &major, &minor) ||
        (major == 0 && minor < 10))  // pad repeat arrived in 0.10
        return false;
    if (!XShmQueryExtension(display)) return false;

    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    Visual* visual = attributes.visual;
    if (visual->c_class != TrueColor || visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 ||
        visual->blue_mask != 0xff || (attributes.depth != 24 && attributes.depth != 32))
        return false;
    XRenderPictFormat* window_format = XRenderFindVisualFormat(display, visual);
    XRenderPictFormat* source_format = XRenderFindStandardFormat(display, PictStandardRGB24);
    if (!window_format || !source_format) return false;

    picture_width = width;
    picture_height = height;
    // Everything made from here on is optional: any error sends the picture
    // back to OpenGL's blit, with nothing left on either side.
    x_trap_begin(display);
    bool made = true;
    for (int at = 0; at < ring_size && made; ++at) made = make_image(visual, at);
    if (made) {
        pixmap = XCreatePixmap(display, window, width, height, 24);
        gc = XCreateGC(display, pixmap, 0, nullptr);
        XRenderPictureAttributes source_attributes = {};
        source_attributes.repeat = RepeatPad;
        source = XRenderCreatePicture(display, pixmap, source_format, CPRepeat, &source_attributes);
        XRenderSetPictureFilter(display, source, FilterBilinear, nullptr, 0);
        target = XRenderCreatePicture(display, window, window_format, 0, nullptr);
    }
    if (!x_trap_end(display, "OpenGL scales the picture") || !made) {
        server_scaling_close();
        return false;
    }
    for (unsigned long& request : put_request) request = 0;
    next_image = 0;
    shown = false;
    ready = true;
    return true;
}

void server_scaling_close()
{
    if (display) {
        // What the server refused was never made there: freeing it draws
        // errors, which go nowhere.
        x_trap_begin(display);
        if (target) XRenderFreePicture(display, target);
        if (source) XRenderFreePicture(display, source);
        if (gc) XFreeGC(display, gc);
        if (pixmap) XFreePixmap(display, pixmap);
        for (XShmSegmentInfo& segment : segments)
            if (segment.shmid >= 0 && segment.shmaddr) XShmDetach(display, &segment);
        x_trap_end(display, nullptr);
    }
    for (int at = 0; at < ring_size; ++at) {
        if (segments[at].shmaddr) shmdt(segments[at].shmaddr);
        if (images[at]) {
            images[at]->data = nullptr;
            XDestroyImage(images[at]);
        }
        images[at] = nullptr;
        segments[at] = {};
    }
    target = source = 0;
    gc = nullptr;
    pixmap = 0;
    ready = false;
}

bool server_scaling_show(bool top_row_first, int x, int y, int w, int h, int window_width, int window_height)
{
    if (!ready || w < 1 || h < 1) return false;
    // The first picture shown still belongs to the optional path: until the
    // server has put one on the window without an error, an error ends it.
    const bool first = !shown;
    if (first) x_trap_begin(display);
    // This image's memory is free once the server has carried out its last
    // put (three frames ago). When Xlib has not heard so since, one round
    // trip, which also keeps the demo at most three frames ahead.
    XImage* image = images[next_image];
    if (XLastKnownRequestProcessed(display) < put_request[next_image]) XSync(display, False);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, picture_width, picture_height, GL_BGRA, GL_UNSIGNED_BYTE, image->data);
    put_request[next_image] = NextRequest(display);
    XShmPutImage(display, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(picture_width),
                 static_cast<unsigned>(picture_height), False);
    next_image = (next_image + 1) % ring_size;
    // Destination pixel centres map to source points (the filter samples
    // there); rows run downwards on both sides, or the picture is turned
    // over when it was read bottom row first.
    const double sx = double(picture_width) / w, sy = double(picture_height) / h;
    XTransform transform = {{{fixed(sx), fixed(0), fixed(0)},
                             {fixed(0), fixed(top_row_first ? sy : -sy), fixed(top_row_first ? 0 : picture_height)},
                             {fixed(0), fixed(0), fixed(1)}}};
    XRenderSetPictureTransform(display, source, &transform);
    XRenderComposite(display, PictOpSrc, source, None, target, 0, 0, 0, 0, x, y, static_cast<unsigned>(w),
                     static_cast<unsigned>(h));

    const XRenderColor black = {0, 0, 0, 0xffff};
    XRectangle borders[4];
    int count = 0;
    auto add = [&](int bx, int by, int bw, int bh) {
        if (bw > 0 && bh > 0)
            borders[count++] = {static_cast<short>(bx), static_cast<short>(by), static_cast<unsigned short>(bw),
                                static_cast<unsigned short>(bh)};
    };
    add(0, 0, window_width, y);
    add(0, y + h, window_width, window_height - y - h);
    add(0, y, x, h);
    add(x + w, y, window_width - x - w, h);
    if (count) XRenderFillRectangles(display, PictOpSrc, target, &black, borders, count);
    if (!first) {
        XFlush(display);
        return true;
    }
    if (!x_trap_end(display, "OpenGL scales the picture")) {
        server_scaling_close();
        return false;
    }
    shown = true;
    return true;
}
