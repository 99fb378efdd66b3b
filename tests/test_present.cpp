// The 640x480 picture on a window of another size, offscreen: the frame drawn
// into the picture's framebuffer is the frame a 640x480 window shows, pixel
// for pixel, in every scene; scaled into windows of several shapes it equals a
// bilinear upscale of that frame, in the centred 4:3 rectangle, with every
// other pixel of the window black; and the framebuffer outlives any number of
// resizes: same names, same size, same contents, the right target bound.
// The offscreen pbuffer stands for the window.
#include <gtest/gtest.h>
#include <unistd.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "driver/frame.h"
#include "driver/present.h"
#include "driver/startup.h"
#include "geometry/mesh.h"
#include "platform/offscreen/offscreen.h"
#include "scenes/scenes.h"
#include "state/demo_state.h"
#include "state/textures.h"

namespace {

constexpr int window_width = 1920, window_height = 1080;

// Every scene once, one of them under the veil; scene 5 when its caption is
// opaque (equal depths over the picture card).
const StateSample moments[] = {
    {1, 0, 30.0f, 0.0f, 0.0f, 0.0f},  {2, 0, 60.0f, 20.0f, 0.0f, 0.0f},  {2, 1, 8.0f, 2.0f, 0.0f, 8.0f},
    {3, 0, 40.0f, 10.0f, 0.0f, 0.0f}, {4, 0, 50.0f, 30.0f, 0.0f, 0.0f},  {5, 0, 4.7f, 12.0f, 0.0f, 0.0f},
    {6, 0, 20.0f, 5.0f, 33.0f, 0.0f}, {7, 0, 80.0f, 25.0f, 0.0f, 0.0f},  {8, 0, 60.0f, 10.0f, 0.0f, 0.0f},
    {9, 0, 40.0f, 10.0f, 0.0f, 0.0f}, {10, 1, 30.0f, 9.0f, 0.0f, 30.0f},
};

void set_moment(const StateSample& m)
{
    put_state(m);
    // The same twinkles in every run.
    std::srand(7);
    std::fill(std::begin(twinkle_alpha), std::end(twinkle_alpha), 0.5f);
}

// A context of width x height with the demo's textures and geometry.
bool open_context(int width, int height)
{
    if (!offscreen_open(width, height)) return false;
    if (chdir(DEMO_SOURCE_DIR "/data") != 0) return false;
    load_textures();
    build_grid();
    build_meshes();
    return true;
}

void close_context()
{
    present_close();
    offscreen_close();
}

// RGBA of the read framebuffer's rectangle, bottom row first.
std::vector<uint8_t> read_rgba(int x, int y, int width, int height)
{
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

GLint bound(GLenum binding)
{
    GLint name = -1;
    glGetIntegerv(binding, &name);
    return name;
}

// The picture in the framebuffer, RGBA, bottom row first whichever way up
// the framebuffer holds it; the read binding is left as it was.
std::vector<uint8_t> read_picture()
{
    const GLint before = bound(GL_READ_FRAMEBUFFER_BINDING);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, picture_framebuffer);
    std::vector<uint8_t> rows = read_rgba(0, 0, 640, 480);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(before));
    if (!picture_top_row_first) return rows;
    std::vector<uint8_t> picture(rows.size());
    const size_t row = 640 * 4;
    for (size_t y = 0; y < 480; ++y) std::copy_n(&rows[(479 - y) * row], row, &picture[y * row]);
    return picture;
}

// Where pixel `to` of `to_size` samples a source of `from_size` pixels: pixel
// centres mapped onto the source, clamped to its edge pixels.
double source_position(int to, int from_size, int to_size)
{
    const double at = (to + 0.5) * from_size / to_size - 0.5;
    return std::min(std::max(at, 0.0), from_size - 1.0);
}

// Channel c of the bilinear upscale of a 640x480 picture to width x height at
// (x, y), both bottom row first.
double bilinear(const std::vector<uint8_t>& picture, int width, int height, int x, int y, int c)
{
    const double sx = source_position(x, 640, width), sy = source_position(y, 480, height);
    const int x0 = int(sx), y0 = int(sy);
    const int x1 = std::min(x0 + 1, 639), y1 = std::min(y0 + 1, 479);
    const double fx = sx - x0, fy = sy - y0;
    auto at = [&](int px, int py) { return double(picture[(size_t(py) * 640 + size_t(px)) * 4 + size_t(c)]); };
    const double bottom = at(x0, y0) * (1 - fx) + at(x1, y0) * fx;
    const double top = at(x0, y1) * (1 - fx) + at(x1, y1) * fx;
    return bottom * (1 - fy) + top * fy;
}

TEST(present, frame_in_the_framebuffer_is_the_frame_of_a_640x480_window)
{
    std::vector<std::vector<uint8_t>> direct;
    if (!open_context(640, 480)) GTEST_SKIP() << "no offscreen OpenGL context";
    reshape(640, 480);
    for (const StateSample& m : moments) {
        set_moment(m);
        draw_frame();
        direct.push_back(read_rgba(0, 0, 640, 480));
    }
    close_context();

    ASSERT_TRUE(open_context(window_width, window_height));
    ASSERT_TRUE(present_open()) << "no framebuffer objects";
    reshape(window_width, window_height);
    for (size_t i = 0; i < std::size(moments); ++i) {
        SCOPED_TRACE("scene " + std::to_string(moments[i].scene_id) + " at " + std::to_string(moments[i].scene_time));
        set_moment(moments[i]);
        present_begin();
        draw_frame();
        present_end();
        const std::vector<uint8_t> drawn = read_picture();
        size_t differing = 0, lit = 0;
        int worst = 0;
        for (size_t p = 0; p < drawn.size(); p += 4) {
            differing += !std::equal(&drawn[p], &drawn[p + 3], &direct[i][p]);
            for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(drawn[p + c] - direct[i][p + c]));
            lit += drawn[p] + drawn[p + 1] + drawn[p + 2] > 0;
        }
        if (picture_top_row_first) {
            EXPECT_EQ(differing, 0u) << "pixels unlike the 640x480 window's; worst channel " << worst << " off";
        } else {  // drawn the other way up: a few pixels at polygon edges differ
            EXPECT_LE(differing, 640u * 480u / 1000) << "pixels unlike the 640x480 window's; worst channel " << worst;
        }
        EXPECT_GT(lit, 640u * 480u / 4) << "an empty frame proves nothing";
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    close_context();
}

TEST(present, scaled_picture_is_a_bilinear_upscale_in_the_centred_rectangle_with_black_around)
{
    if (!open_context(window_width, window_height)) GTEST_SKIP() << "no offscreen OpenGL context";
    ASSERT_TRUE(present_open()) << "no framebuffer objects";
    struct Case {
        int width, height;
        PictureRect picture;  // x and y from the bottom left
    };
    const Case cases[] = {
        {1920, 1080, {240, 0, 1440, 1080}}, {1280, 1024, {0, 32, 1280, 960}}, {800, 600, {0, 0, 800, 600}},
        {1000, 500, {166, 0, 667, 500}},    {500, 700, {0, 162, 500, 375}},
    };
    const GLint window = bound(GL_DRAW_FRAMEBUFFER_BINDING);
    set_moment(moments[0]);  // the title: sharp letters on soft clouds
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        reshape(c.width, c.height);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);  // what the borders must not keep
        glClear(GL_COLOR_BUFFER_BIT);
        present_begin();
        draw_frame();
        present_end();
        const std::vector<uint8_t> picture = read_picture();
        EXPECT_EQ(bound(GL_DRAW_FRAMEBUFFER_BINDING), window);
        EXPECT_EQ(bound(GL_READ_FRAMEBUFFER_BINDING), window);
        const std::vector<uint8_t> shown = read_rgba(0, 0, c.width, c.height);

        const PictureRect& r = c.picture;
        int worst = 0, off = 0, lit_border = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint8_t* p = &shown[(size_t(y) * size_t(c.width) + size_t(x)) * 4];
                const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
                if (!inside) {
                    lit_border += p[0] + p[1] + p[2] > 0;
                    continue;
                }
                for (int ch = 0; ch < 3; ++ch) {
                    const double want = bilinear(picture, r.width, r.height, x - r.x, y - r.y, ch);
                    const int miss = int(std::lround(std::fabs(p[ch] - want)));
                    worst = std::max(worst, miss);
                    off += miss > 1;
                }
            }
        EXPECT_EQ(lit_border, 0) << "pixels outside the picture that are not black";
        EXPECT_EQ(off, 0) << "channels more than 1 from the bilinear upscale (rounding); worst " << worst;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    close_context();
}

TEST(present, framebuffer_outlives_any_number_of_resizes)
{
    if (!open_context(window_width, window_height)) GTEST_SKIP() << "no offscreen OpenGL context";
    ASSERT_TRUE(present_open()) << "no framebuffer objects";
    const GLint window = bound(GL_DRAW_FRAMEBUFFER_BINDING);
    const GLuint names[3] = {picture_framebuffer, picture_colour, picture_depth};
    ASSERT_NE(names[0], 0u);
    ASSERT_NE(names[0], GLuint(window));

    reshape(window_width, window_height);
    set_moment(moments[1]);
    present_begin();
    draw_frame();
    present_end();
    const std::vector<uint8_t> before = read_picture();

    std::mt19937 random(18);
    for (int i = 0; i < 300; ++i) {
        int width = 1 + int(random() % window_width), height = int(random() % window_height);
        if (i % 5 == 0) width = 640, height = 480;
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        reshape(width, height);
        const bool scaled = width != 640 || height != 480;
        present_begin();  // the frame's target: the window only when it is 640x480
        ASSERT_EQ(bound(GL_DRAW_FRAMEBUFFER_BINDING), scaled ? GLint(names[0]) : window);
        present_end();
        ASSERT_EQ(bound(GL_DRAW_FRAMEBUFFER_BINDING), window);
        ASSERT_EQ(picture_framebuffer, names[0]);
        ASSERT_EQ(picture_colour, names[1]);
        ASSERT_EQ(picture_depth, names[2]);
    }
    EXPECT_TRUE(glIsFramebuffer(names[0]));
    EXPECT_TRUE(glIsRenderbuffer(names[1]));
    EXPECT_TRUE(glIsRenderbuffer(names[2]));
    struct Storage {
        GLuint name;
        GLenum what;
        GLint value;
    };
    for (const Storage& s :
         {Storage{names[1], GL_RENDERBUFFER_WIDTH, 640}, Storage{names[1], GL_RENDERBUFFER_HEIGHT, 480},
          Storage{names[2], GL_RENDERBUFFER_WIDTH, 640}, Storage{names[2], GL_RENDERBUFFER_HEIGHT, 480},
          Storage{names[2], GL_RENDERBUFFER_DEPTH_SIZE, 24}}) {
        GLint value = 0;
        glBindRenderbuffer(GL_RENDERBUFFER, s.name);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, s.what, &value);
        EXPECT_EQ(value, s.value) << "renderbuffer " << s.name << " parameter " << std::hex << s.what;
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_TRUE(read_picture() == before) << "the picture was lost in a resize";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    close_context();
}

}  // namespace
