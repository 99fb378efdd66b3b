// reshape: a centred 4:3 viewport, or the 640x480 of the picture's
// framebuffer when there is one, height 0 taken as 1, and the fixed state.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <string>

#include "driver/present.h"
#include "driver/startup.h"
#include "platform/offscreen/offscreen.h"

TEST(reshape, centred_four_by_three_viewport_and_the_fixed_state)
{
    if (!offscreen_open(640, 480)) GTEST_SKIP() << "no offscreen OpenGL context";
    // Without the picture's framebuffer the frame goes straight into the
    // centred 4:3 rectangle of the window; with it, into the framebuffer's
    // 640x480 whatever the window's size. The rest is the same either way.
    struct Case {
        int width, height;
        GLint direct[4], scaled[4];
    };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}, {0, 0, 640, 480}},
        {640, 0, {319, 0, 1, 1}, {0, 0, 640, 480}},  // height 0 is taken as 1
        {1280, 720, {160, 0, 960, 720}, {0, 0, 640, 480}},
        {1920, 1200, {160, 0, 1600, 1200}, {0, 0, 640, 480}},
        {640, 960, {0, 240, 640, 480}, {0, 0, 640, 480}},
        {1920, 1080, {240, 0, 1440, 1080}, {0, 0, 640, 480}},
        {1280, 1024, {0, 32, 1280, 960}, {0, 0, 640, 480}},
    };
    for (const bool framebuffer : {false, true}) {
        if (framebuffer && !present_open()) {
            ADD_FAILURE() << "no framebuffer objects: the scaled cases cannot run";
            break;
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                         (framebuffer ? " with the framebuffer" : " drawn directly"));
            // Spoil what reshape sets, so that each check below can fail.
            glMatrixMode(GL_MODELVIEW);
            glTranslatef(1.0f, 2.0f, 3.0f);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glDisable(GL_CULL_FACE);
            glDisable(GL_COLOR_MATERIAL);
            glDisable(GL_TEXTURE_2D);
            glDepthFunc(GL_LESS);
            glClearDepth(0.5);
            glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
            glColorMaterial(GL_BACK, GL_EMISSION);
            reshape(c.width, c.height);
            GLint viewport[4];
            glGetIntegerv(GL_VIEWPORT, viewport);
            const GLint* want = framebuffer ? c.scaled : c.direct;
            for (int i = 0; i < 4; ++i) EXPECT_EQ(viewport[i], want[i]) << "viewport[" << i << "]";

            GLfloat projection[16];
            glGetFloatv(GL_PROJECTION_MATRIX, projection);
            EXPECT_NEAR(projection[5], 1.0 / std::tan(M_PI / 6.0), 1e-5);       // 60 degrees
            EXPECT_NEAR(projection[5] / projection[0], 4.0 / 3.0, 1e-5);        // the picture's aspect
            EXPECT_NEAR(projection[14] / (projection[10] - 1.0f), 0.5, 1e-4);   // near plane
            EXPECT_NEAR(projection[14] / (projection[10] + 1.0f), 400.0, 0.5);  // far plane

            GLint value;
            glGetIntegerv(GL_MATRIX_MODE, &value);
            EXPECT_EQ(value, GL_MODELVIEW);
            glGetIntegerv(GL_DEPTH_FUNC, &value);
            EXPECT_EQ(value, GL_LEQUAL);
            glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &value);
            EXPECT_EQ(value, GL_NICEST);
            glGetIntegerv(GL_COLOR_MATERIAL_FACE, &value);
            EXPECT_EQ(value, GL_FRONT);
            glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &value);
            EXPECT_EQ(value, GL_AMBIENT_AND_DIFFUSE);
            GLint modes[2];
            glGetIntegerv(GL_POLYGON_MODE, modes);
            EXPECT_EQ(modes[0], GL_FILL);
            EXPECT_EQ(modes[1], GL_FILL);
            GLfloat depth;
            glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
            EXPECT_EQ(depth, 1.0f);  // 20 clamped
            EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
            EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
            EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
            GLfloat modelview[16];
            glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
            for (int i = 0; i < 16; ++i) EXPECT_EQ(modelview[i], i % 5 == 0 ? 1.0f : 0.0f);
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
    }
    present_close();
    offscreen_close();
}
