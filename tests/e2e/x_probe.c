/* x_probe: what the end-to-end scripts ask of the X server of $DISPLAY.
 *
 *   x_probe mode          prints the screen's mode as RandR (the first active
 *                         CRTC) and the XFree86 video mode extension each see
 *                         it: "randr WxH vidmode WxH" ("none" where an
 *                         extension is missing)
 *   x_probe close WINDOW  sends WINDOW the close message a window manager
 *                         sends (WM_PROTOCOLS / WM_DELETE_WINDOW)
 *
 * Status 0 on success, 2 without a display, 1 on bad arguments. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/xf86vmode.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The video mode extension first, then RandR's current state: a full RandR
 * query (XRRGetScreenInfo) makes the server probe its outputs again, which
 * puts a mode set through the video mode extension back to the CRTC's. */
static void print_mode(Display* display)
{
    Window root = DefaultRootWindow(display);
    int event_base, error_base, major = 0, minor = 0;
    printf("randr ");
    int vid_width = 0, vid_height = 0, have_vidmode = 0;
    if (XF86VidModeQueryExtension(display, &event_base, &error_base)) {
        int dot_clock = 0;
        XF86VidModeModeLine line;
        memset(&line, 0, sizeof line);
        XF86VidModeGetModeLine(display, DefaultScreen(display), &dot_clock, &line);
        vid_width = line.hdisplay, vid_height = line.vdisplay, have_vidmode = 1;
        if (line.privsize > 0) XFree(line.private);
    }
    int printed = 0;
    if (XRRQueryExtension(display, &event_base, &error_base) && XRRQueryVersion(display, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 3))) {
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
        for (int i = 0; resources && i < resources->ncrtc && !printed; ++i) {
            XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
            if (crtc && crtc->mode != None) {
                printf("%ux%u", crtc->width, crtc->height);
                printed = 1;
            }
            if (crtc) XRRFreeCrtcInfo(crtc);
        }
        if (resources) XRRFreeScreenResources(resources);
    }
    if (!printed) printf("none");
    if (have_vidmode)
        printf(" vidmode %dx%d\n", vid_width, vid_height);
    else
        printf(" vidmode none\n");
}

static void send_close(Display* display, Window window)
{
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(NULL);
    if (!display) return 2;
    if (argc == 2 && strcmp(argv[1], "mode") == 0) {
        print_mode(display);
    } else if (argc == 3 && strcmp(argv[1], "close") == 0) {
        send_close(display, (Window)strtoul(argv[2], NULL, 0));
    } else {
        fprintf(stderr, "usage: x_probe mode | x_probe close WINDOW\n");
        return 1;
    }
    XCloseDisplay(display);
    return 0;
}
