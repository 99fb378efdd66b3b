/* x_fault_probe.c: a refused X request and a still picture, for the
 * end-to-end test of refused optional requests (tests/e2e/refused_scaling.sh).
 * Preloaded into build/demo (LD_PRELOAD); every wrapped call goes on to the
 * real one.
 *
 * X_FAULT_PROBE_REFUSE=picture|put|monitors: the first XRenderCreatePicture
 *   (or the first XShmPutImage the program itself makes, not a library, or
 *   the first XRRGetMonitors) is sent with the drawable None, so the X
 *   server answers it with a real error (BadDrawable, BadWindow), as it
 *   would refuse a request on a resource that went away. The line
 *   "refused <request>" then goes to the log.
 * X_FAULT_PROBE_FREEZE=N: the picture made still after N ticks, the same in
 *   every run. The timer thread (the one thread created from inside
 *   libstdc++: std::thread) runs on a clock of its own that advances by
 *   exactly what it asks to sleep, so every tick follows one sleep whatever
 *   the load, and after N ticks it sleeps for good: the demo's clocks stop
 *   at N ticks. rand() returns 16384 (the same twinkle column every frame;
 *   its glow repeats every 10 frames). Frames are counted by the main
 *   thread's rand() calls (one per frame); at the start of the first frame
 *   after one drawn wholly after the freeze whose number is a multiple of 10,
 *   the line "held after <path>" goes to the log (the path of the frame
 *   held: "composited" or "swapped") and the main thread waits while the file
 *   named by X_FAULT_PROBE_HOLD exists: the window keeps that frame.
 * The path frames took: "composited" the first time the demo calls
 *   XRenderComposite (the X server scales), "swapped" the first time it calls
 *   glXSwapBuffers (OpenGL's blit and a swap).
 * X_FAULT_PROBE_LOG: the log's file name (lines appended with write(2)).
 * Built by the end-to-end script with cc -shared -fPIC ... -ldl -lpthread. */
#define _GNU_SOURCE
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/Xrender.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static void* real(const char* name)
{
    void* symbol = dlsym(RTLD_NEXT, name);
    if (!symbol) abort();
    return symbol;
}

static void note(const char* line)
{
    const char* path = getenv("X_FAULT_PROBE_LOG");
    int fd = path ? open(path, O_WRONLY | O_CREAT | O_APPEND, 0644) : -1;
    if (fd < 0) return;
    ssize_t ignored = write(fd, line, strlen(line));
    (void)ignored;
    close(fd);
}

static int refuses(const char* what)
{
    const char* asked = getenv("X_FAULT_PROBE_REFUSE");
    return asked && strcmp(asked, what) == 0;
}

/* The refusals. */

/* Whether the call comes from the program itself, not from a library (Mesa's
 * software renderer puts its own frames with XShmPutImage too). */
static int called_by_program(void* address)
{
    Dl_info caller;
    return dladdr(address, &caller) && caller.dli_fname && !strstr(caller.dli_fname, ".so");
}

Picture XRenderCreatePicture(Display* display, Drawable drawable, const XRenderPictFormat* format, unsigned long mask,
                             const XRenderPictureAttributes* attributes)
{
    static Picture (*next)(Display*, Drawable, const XRenderPictFormat*, unsigned long,
                           const XRenderPictureAttributes*);
    static int done;
    if (!next)
        next = (Picture(*)(Display*, Drawable, const XRenderPictFormat*, unsigned long,
                           const XRenderPictureAttributes*))real("XRenderCreatePicture");
    if (!done && refuses("picture")) {
        done = 1;
        note("refused XRenderCreatePicture\n");
        drawable = None;
    }
    return next(display, drawable, format, mask, attributes);
}

Bool XShmPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int src_x, int src_y, int dst_x, int dst_y,
                  unsigned int width, unsigned int height, Bool send_event)
{
    static Bool (*next)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int, unsigned int, Bool);
    static int done;
    if (!next)
        next = (Bool(*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int, unsigned int, Bool))real(
            "XShmPutImage");
    if (!done && refuses("put") && called_by_program(__builtin_return_address(0))) {
        done = 1;
        note("refused XShmPutImage\n");
        drawable = None;
    }
    return next(display, drawable, gc, image, src_x, src_y, dst_x, dst_y, width, height, send_event);
}

XRRMonitorInfo* XRRGetMonitors(Display* display, Window window, Bool get_active, int* count)
{
    static XRRMonitorInfo* (*next)(Display*, Window, Bool, int*);
    static int done;
    if (!next) next = (XRRMonitorInfo * (*)(Display*, Window, Bool, int*)) real("XRRGetMonitors");
    if (!done && refuses("monitors")) {
        done = 1;
        note("refused XRRGetMonitors\n");
        window = None;
    }
    return next(display, window, get_active, count);
}

/* The path taken. */

static const char* last_path = "nothing"; /* by the frame shown last */

void XRenderComposite(Display* display, int op, Picture source, Picture mask, Picture target, int source_x,
                      int source_y, int mask_x, int mask_y, int x, int y, unsigned int width, unsigned int height)
{
    static void (*next)(Display*, int, Picture, Picture, Picture, int, int, int, int, int, int, unsigned int,
                        unsigned int);
    static int done;
    if (!next)
        next = (void (*)(Display*, int, Picture, Picture, Picture, int, int, int, int, int, int, unsigned int,
                         unsigned int))real("XRenderComposite");
    if (!done) note("composited\n");
    done = 1;
    last_path = "composited";
    next(display, op, source, mask, target, source_x, source_y, mask_x, mask_y, x, y, width, height);
}

void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    static void (*next)(Display*, GLXDrawable);
    static int done;
    if (!next) next = (void (*)(Display*, GLXDrawable))real("glXSwapBuffers");
    if (!done) note("swapped\n");
    done = 1;
    last_path = "swapped";
    next(display, drawable);
}

/* The still picture. */

static long freeze_ticks(void)
{
    const char* text = getenv("X_FAULT_PROBE_FREEZE");
    return text ? atol(text) : 0;
}

static __thread int is_timer;            /* this thread is the timer's */
static __thread struct timespec virtual; /* its clock, once started */
static __thread long ticks;
static atomic_int frozen;

struct start {
    void* (*routine)(void*);
    void* argument;
};

static void* start_timer(void* data)
{
    struct start start = *(struct start*)data;
    free(data);
    is_timer = 1;
    return start.routine(start.argument);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*), void* argument)
{
    static int (*next)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    if (!next) next = (int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*))real("pthread_create");
    Dl_info caller;
    if (freeze_ticks() > 0 && dladdr(__builtin_return_address(0), &caller) && caller.dli_fname &&
        strstr(caller.dli_fname, "libstdc++")) {
        struct start* start = malloc(sizeof *start);
        if (start) {
            start->routine = routine;
            start->argument = argument;
            return next(thread, attributes, start_timer, start);
        }
    }
    return next(thread, attributes, routine, argument);
}

int clock_gettime(clockid_t clock, struct timespec* now)
{
    static int (*next)(clockid_t, struct timespec*);
    if (!next) next = (int (*)(clockid_t, struct timespec*))real("clock_gettime");
    if (!is_timer || clock != CLOCK_MONOTONIC) return next(clock, now);
    if (virtual.tv_sec == 0 && virtual.tv_nsec == 0) next(clock, &virtual);
    *now = virtual;
    return 0;
}

int nanosleep(const struct timespec* request, struct timespec* remaining)
{
    static int (*next)(const struct timespec*, struct timespec*);
    if (!next) next = (int (*)(const struct timespec*, struct timespec*))real("nanosleep");
    if (!is_timer) return next(request, remaining);
    if (++ticks > freeze_ticks()) {
        if (!atomic_exchange(&frozen, 1)) note("frozen\n");
        for (;;) {
            const struct timespec second = {1, 0};
            next(&second, NULL);
        }
    }
    virtual.tv_sec += request->tv_sec;
    virtual.tv_nsec += request->tv_nsec;
    if (virtual.tv_nsec >= 1000000000L) {
        virtual.tv_sec += 1;
        virtual.tv_nsec -= 1000000000L;
    }
    struct timespec left = *request;
    while (next(&left, &left) != 0) {}
    return 0;
}

int rand(void)
{
    static int (*next)(void);
    if (!next) next = (int (*)(void))real("rand");
    if (freeze_ticks() <= 0) return next();
    if (syscall(SYS_gettid) != getpid()) return 16384;
    static long frames, first_still;
    ++frames; /* the frame starting now */
    if (!first_still && atomic_load(&frozen)) first_still = frames;
    if (first_still && frames > first_still && (frames - 1) % 10 == 0) {
        static int held;
        if (!held) {
            note("held after ");
            note(last_path);
            note("\n");
        }
        held = 1;
        const char* hold = getenv("X_FAULT_PROBE_HOLD");
        const struct timespec pause = {0, 50000000L};
        while (hold && access(hold, F_OK) == 0) nanosleep(&pause, NULL);
    }
    return 16384;
}
