// Opening and closing the offscreen context over and over: the process's
// memory stays steady. Mesa keeps memory of its own after the first contexts
// (about a megabyte: the driver's caches) and loses a little more with each
// driver load (LeakSanitizer counts two blocks of 56 bytes a cycle, inside
// the driver); a context, surface or framebuffer that a cycle failed to
// destroy would cost megabytes. The leak reports of sanitizer builds cannot
// tell ours from Mesa's there (tests/sanitize/lsan.supp), so this is the test
// that does. Under AddressSanitizer, which holds freed memory back for a
// while, the cycles run but memory is not judged.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/offscreen/offscreen.h"

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOLDS_FREED_MEMORY 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HOLDS_FREED_MEMORY 1
#endif

// Resident memory of this process in kB (VmRSS of /proc/self/status).
long resident_kb()
{
    FILE* file = std::fopen("/proc/self/status", "r");
    if (!file) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, file))
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            kb = std::strtol(line + 6, nullptr, 10);
            break;
        }
    std::fclose(file);
    return kb;
}

// One cycle as the tests use the context: open, draw a little, read, close.
void open_draw_close()
{
    ASSERT_TRUE(offscreen_open(640, 480));
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    glVertex3f(-1, -1, 0);
    glVertex3f(1, -1, 0);
    glVertex3f(0, 1, 0);
    glEnd();
    EXPECT_EQ(offscreen_read_pixels().size(), 640u * 480u * 4u);
    offscreen_close();
}

}  // namespace

TEST(OffscreenCycles, MemoryStaysSteadyOverManyOpenAndCloseCycles)
{
    for (int i = 0; i < 10; ++i) open_draw_close();  // Mesa's one-time allocations
    const long before = resident_kb();
    ASSERT_GT(before, 0);
    const int cycles = 100;
    for (int i = 0; i < cycles; ++i) open_draw_close();
    const long after = resident_kb();
    std::printf("resident: %ld kB after 10 cycles, %ld kB after %d more\n", before, after, cycles);
#ifdef HOLDS_FREED_MEMORY
    GTEST_SKIP() << "AddressSanitizer holds freed memory back: memory is not judged";
#endif
    // A 640x480 colour and depth buffer is 2.4 MB: losing one per cycle, or
    // even a tenth of one, shows.
    EXPECT_LT(after - before, 8 * 1024) << "kB grown over " << cycles << " cycles";
}
