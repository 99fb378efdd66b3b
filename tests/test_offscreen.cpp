// The offscreen renderer: a context opens without a display, pixels come back
// top row first, feedback mode reports primitives in window coordinates (also
// when there are more than its first buffer holds), and a PNG is written.
#include "platform/offscreen/offscreen.h"
#include "platform/png/png_write.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>

#include "test_projection.h"

namespace {

// Checks an offscreen OpenGL context at 640 by 480, reopened for each test so that no GL state
// carries over. Argument-free drawing functions are handed as callbacks to the pixel or feedback
// call, and the tests compare what comes back with values worked out by hand. The feedback tests
// set the projection first, because the callbacks leave the matrices alone. The PNG test draws
// nothing and only makes a round trip through a file.
class Offscreen : public ::testing::Test {
  protected:
    // A failed assertion here skips the test body, but TearDown still runs, so offscreen_close is
    // also reached after a failed open.
    void SetUp() override { ASSERT_TRUE(offscreen_open(640, 480)); }
    void TearDown() override { offscreen_close(); }
};

// Clears to dark blue, then the top 100 rows (window y 380..479) to red.
void draw_split_clear()
{
    // glClear obeys the scissor box, so a box left enabled would keep part of the window from
    // turning blue.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // Scissor y counts from the bottom: 380 + 100 = 480 reaches the top edge, which is image rows
    // 0 to 99.
    glScissor(0, 380, 640, 100);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

void draw_triangle()
{
    // With texturing and lighting off, the colour set below reaches the feedback vertices
    // unchanged.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    glBegin(GL_TRIANGLES);
    glVertex3f(0.0f, 0.0f, -2.0f);
    glVertex3f(1.0f, 0.0f, -2.0f);
    glVertex3f(0.0f, 1.0f, -2.0f);
    glEnd();
    // Must come after glEnd, since it is an error between glBegin and glEnd. It leaves a marker
    // behind the triangle in the feedback.
    glPassThrough(7.0f);
}

// 3000 small front-facing triangles: far more than the first feedback buffer.
void draw_many_triangles()
{
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < 3000; ++i) {
        // x runs from -1 to 0.4995, inside the view at distance 3, so no triangle is clipped away
        // or split and each gives one polygon.
        float x = -1.0f + 0.0005f * static_cast<float>(i);
        glVertex3f(x, 0.0f, -3.0f);
        glVertex3f(x + 0.1f, 0.0f, -3.0f);
        glVertex3f(x, 0.1f, -3.0f);
    }
    glEnd();
}

TEST_F(Offscreen, ClearColourReadsBackTopRowFirst)
{
    std::vector<uint8_t> pixels = offscreen_render(draw_split_clear);
    ASSERT_EQ(pixels.size(), 640u * 480u * 4u);
    struct Case {
        int x, y;
        uint8_t r, g, b;
    };
    // Rows 99 and 100 straddle the colour boundary, so a flipped or shifted image fails. Blue 0.4
    // * 255 gives 102.
    const Case cases[] = {{0, 0, 255, 0, 0}, {639, 99, 255, 0, 0}, {0, 100, 0, 0, 102}, {639, 479, 0, 0, 102}};
    for (const Case& c : cases) {
        const uint8_t* p = &pixels[(static_cast<size_t>(c.y) * 640 + c.x) * 4];
        EXPECT_EQ(p[0], c.r) << c.x << "," << c.y;
        EXPECT_EQ(p[1], c.g) << c.x << "," << c.y;
        EXPECT_EQ(p[2], c.b) << c.x << "," << c.y;
    }
    EXPECT_EQ(offscreen_read_pixels(), pixels);
}

TEST_F(Offscreen, FeedbackReportsTriangleInWindowCoordinates)
{
    set_test_projection();
    std::vector<FeedbackPrimitive> found = offscreen_feedback(draw_triangle);
    ASSERT_EQ(found.size(), 2u);
    ASSERT_EQ(found[0].token, GL_POLYGON_TOKEN);
    ASSERT_EQ(found[0].vertices.size(), 3u);
    // The eye-space point (0, 0, -2) projects to the centre of the window;
    // one unit at distance 2 is 240 / (2 tan 30°) pixels.
    const float unit = 240.0f / (2.0f * 0.57735027f);
    const FeedbackVertex& a = found[0].vertices[0];
    const FeedbackVertex& b = found[0].vertices[1];
    const FeedbackVertex& c = found[0].vertices[2];
    EXPECT_NEAR(a.x, 320.0f, 0.01f);
    EXPECT_NEAR(a.y, 240.0f, 0.01f);
    EXPECT_NEAR(b.x, 320.0f + unit, 0.05f);
    EXPECT_NEAR(c.y, 240.0f + unit, 0.05f);
    EXPECT_GT(a.z, 0.0f);
    EXPECT_LT(a.z, 1.0f);
    EXPECT_NEAR(a.r, 0.25f, 1e-4f);
    EXPECT_NEAR(a.g, 0.5f, 1e-4f);
    EXPECT_NEAR(a.b, 0.75f, 1e-4f);
    EXPECT_NEAR(a.a, 1.0f, 1e-4f);
    EXPECT_EQ(found[1].token, GL_PASS_THROUGH_TOKEN);
    EXPECT_TRUE(found[1].vertices.empty());
    EXPECT_EQ(found[1].value, 7.0f);
    // Back in render mode afterwards.
    GLint mode = 0;
    // Left in feedback mode, later drawing would produce no pixels.
    glGetIntegerv(GL_RENDER_MODE, &mode);
    EXPECT_EQ(mode, GL_RENDER);
}

TEST_F(Offscreen, FeedbackGrowsItsBufferUntilEverythingFits)
{
    set_test_projection();
    std::vector<FeedbackPrimitive> found = offscreen_feedback(draw_many_triangles);
    ASSERT_EQ(found.size(), 3000u);
    // The last triangle starts at x = 0.4995, so its corner lands near 320 + 0.4995 * 138.56 =
    // 389.2.
    EXPECT_NEAR(found.back().vertices[0].x, 320.0f + (-1.0f + 0.0005f * 2999) * 240.0f / (3.0f * 0.57735027f), 0.05f);
}

TEST_F(Offscreen, WritesPngThatReadsBack)
{
    // Alpha varies, and one blue pixel has alpha 0: its colour survives only if the writer neither
    // premultiplies nor drops alpha.
    std::vector<uint8_t> rgba = {255, 0,  0,  255, 0,  255, 0,  128, 0,  0,   255, 0,
                                 10,  20, 30, 40,  50, 60,  70, 80,  90, 100, 110, 120};
    std::string path = std::string(DEMO_BINARY_DIR) + "/test_offscreen_written.png";
    ASSERT_TRUE(write_png_rgba(path.c_str(), 3, 2, rgba));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    // Set between the two read calls: it selects the output layout, and PNG_IMAGE_SIZE depends on
    // it.
    image.format = PNG_FORMAT_RGBA;
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(back, rgba);
    std::remove(path.c_str());
    EXPECT_FALSE(write_png_rgba((std::string(DEMO_BINARY_DIR) + "/no/such/dir/x.png").c_str(), 3, 2, rgba));
    EXPECT_FALSE(write_png_rgba(path.c_str(), 3, 3, rgba));  // size does not match
}

}  // namespace
