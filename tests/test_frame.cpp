// The composition of a frame: the scene entry state, the overlays, the twinkle
// rows, and the first three scenes (title, prism field, frames).
#include "scene_fixture.h"

#include <cmath>

#include "gl_trace.h"

// Every test starts from a new context and the frame's globals as a new
// process has them, so no test sees the OpenGL state, the twinkles or the
// rand() sequence another left behind, whatever order they run in.
class Frame : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(fresh_scene_context()); }
};

// Each scene is drawn as a whole frame, with a veil and twinkles, and leaves
// its own state behind (depth test, lighting, flat shading, its texture and
// colour, a translation, light 1 in the tunnel); the next frame's entry state
// must be the same whatever scene came before.
TEST_F(Frame, EveryScene_EntersWithTheSameState)
{
    for (int scene = 1; scene <= 10; ++scene)
        for (float t : {0.0f, 12.3f, 400.0f}) {
            SCOPED_TRACE(testing::Message() << "after scene " << scene << " at t " << t);
            set_demo_state(scene, t, 2.0f * t, t, 2, 5.0f);
            draw_frame();
            begin_frame();
            const std::vector<float> m = gl_floats(GL_MODELVIEW_MATRIX, 16);
            const float translate_z_minus_1[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -1, 1};
            for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], translate_z_minus_1[i]) << "matrix element " << i;
            EXPECT_EQ(gl_int(GL_MODELVIEW_STACK_DEPTH), 1);
            EXPECT_FALSE(gl_enabled(GL_DEPTH_TEST));
            EXPECT_TRUE(gl_enabled(GL_LIGHTING));
            EXPECT_TRUE(gl_enabled(GL_LIGHT0));
            EXPECT_FALSE(gl_enabled(GL_LIGHT1));
            EXPECT_TRUE(gl_enabled(GL_BLEND));
            EXPECT_EQ(gl_int(GL_BLEND_SRC), GL_SRC_ALPHA);
            EXPECT_EQ(gl_int(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
            EXPECT_EQ(gl_int(GL_SHADE_MODEL), GL_SMOOTH);
            EXPECT_TRUE(gl_enabled(GL_TEXTURE_2D));
            EXPECT_EQ(static_cast<GLuint>(gl_int(GL_TEXTURE_BINDING_2D)), tex_cloud1);
            EXPECT_EQ(gl_floats(GL_CURRENT_COLOR, 4), (std::vector<float>{1, 1, 1, 0.6f}));
            EXPECT_EQ(gl_floats(GL_CURRENT_NORMAL, 3), (std::vector<float>{-1, 0, 0}));
            EXPECT_EQ(gl_floats(GL_CURRENT_TEXTURE_COORDS, 2), (std::vector<float>{0, 1}));
            // The depth buffer holds the cleared far value again.
            float depth[3] = {0, 0, 0};
            glReadPixels(320, 240, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth[0]);
            glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth[1]);
            glReadPixels(634, 474, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth[2]);
            EXPECT_EQ(depth[0], 1.0f);
            EXPECT_EQ(depth[1], 1.0f);
            EXPECT_EQ(depth[2], 1.0f);
        }
}

// Cards are draw_box calls (six GL_QUADS each), captions draw_quad calls (one
// GL_QUADS after a bind with no normal), prisms 24 GL_POLYGONs each.
struct SceneCount {
    int scene;
    int quads;     // glBegin(GL_QUADS) calls
    int polygons;  // glBegin(GL_POLYGON) calls
};

TEST_F(Frame, FirstThreeScenes_DrawTheirCountsWhateverTheClock)
{
    const SceneCount counts[] = {
        {1, 52 * 6, 0},      // the title card and 51 light layers
        {2, 2, 1600 * 24},   // 1600 prisms and two captions
        {3, 91 * 6 + 2, 0},  // 91 cards and two captions
    };
    for (const SceneCount& c : counts)
        for (float t : {0.0f, 7.7f, 63.75f, 1234.5f}) {
            SCOPED_TRACE(testing::Message() << "scene " << c.scene << " t " << t);
            set_demo_state(c.scene, t, 3.0f * t);
            begin_frame();
            gl_trace_start();
            draw_scene();
            gl_trace_stop();
            EXPECT_EQ(gl_count("glBegin", GL_QUADS), c.quads);
            EXPECT_EQ(gl_count("glBegin", GL_POLYGON), c.polygons);
            EXPECT_EQ(gl_count("glPushMatrix"), gl_count("glPopMatrix"));
        }
}

TEST_F(Frame, TitleLayerAlphasAndTitleFadeIn)
{
    struct Case {
        float t;
        int title_alpha;
    };
    for (Case c : {Case{0.0f, 0}, Case{10.0f, 40}, Case{63.7f, 254}, Case{63.75f, 255}, Case{500.0f, 255}}) {
        set_demo_state(1, c.t);
        begin_frame();
        gl_trace_start();
        draw_scene();
        gl_trace_stop();
        // The alpha each card is given, whichever call gives it (a byte
        // through glColor4ub is alpha / 255).
        std::vector<double> alphas;
        for (const GlCall& call : gl_calls)
            if (call.name == "glColor4ub")
                alphas.push_back(call.args[3] / 255.0);
            else if (call.name == "glColor4f")
                alphas.push_back(call.args[3]);
        ASSERT_EQ(alphas.size(), 52u);
        // The title card fades in by whole steps of 1/255.
        EXPECT_NEAR(alphas[0] * 255.0, c.title_alpha, 1e-4) << "t " << c.t;
        EXPECT_FLOAT_EQ(alphas[1], 0.05f);          // the layer in the title plane
        EXPECT_NEAR(alphas[51], -0.0611111, 1e-6);  // the last, d about 10: 0.05 - 1/9, negative
    }
}

// What each scene leaves for the overlays.
struct LeftState {
    int scene;
    bool depth_test, lighting;
    GLenum shade_model;
    const GLuint* texture;  // nullptr: texture 0
    float colour_alpha;     // at t = 2 (spin 6), worked out by hand
};

TEST_F(Frame, FirstThreeScenes_LeaveTheirState)
{
    const float t = 2.0f;
    const LeftState table[] = {
        {1, false, true, GL_SMOOTH, &tex_title_light, -0.0611111f},  // the last layer's 0.05 - 1/9
        {2, true, false, GL_SMOOTH, &tex_veryslow, 0.594709f},       // 0.5 sin(0.4) + 0.4
        {3, false, false, GL_SMOOTH, &tex_thebeauty, -1.2f},         // 0.05 t - 1.3
    };
    for (const LeftState& s : table) {
        SCOPED_TRACE(testing::Message() << "scene " << s.scene);
        set_demo_state(s.scene, t, 6.0f);
        begin_frame();
        draw_scene();
        EXPECT_EQ(gl_enabled(GL_DEPTH_TEST), s.depth_test);
        EXPECT_EQ(gl_enabled(GL_LIGHTING), s.lighting);
        EXPECT_EQ(gl_int(GL_SHADE_MODEL), static_cast<GLint>(s.shade_model));
        EXPECT_EQ(static_cast<GLuint>(gl_int(GL_TEXTURE_BINDING_2D)), s.texture ? *s.texture : 0u);
        EXPECT_NEAR(gl_floats(GL_CURRENT_COLOR, 4)[3], s.colour_alpha, 1e-6);
        EXPECT_EQ(gl_int(GL_MODELVIEW_STACK_DEPTH), 1);
        EXPECT_EQ(gl_floats(GL_MODELVIEW_MATRIX, 16)[14], -1.0f);
    }
}

TEST_F(Frame, FieldCaptionsAndGrid)
{
    EXPECT_EQ(grid_points[0].x, -220.0f);
    EXPECT_EQ(grid_points[0].z, -220.0f);
    EXPECT_EQ(grid_points[39].x, 209.0f);
    EXPECT_EQ(grid_points[39].z, -220.0f);
    EXPECT_EQ(grid_points[820].x, 0.0f);
    EXPECT_EQ(grid_points[820].z, 0.0f);
    EXPECT_EQ(grid_points[1599].x, 209.0f);
    EXPECT_EQ(grid_points[1599].z, 209.0f);

    // scene_field(0) draws no caption and leaves lighting on; at t = 0 the
    // captions of scene 2 stand at x = -5 and 6 with alpha 0.4.
    set_demo_state(4, 0.0f);
    begin_frame();
    gl_trace_start();
    scene_field(0);
    gl_trace_stop();
    EXPECT_EQ(gl_count("glBegin", GL_QUADS), 0);
    EXPECT_TRUE(gl_enabled(GL_LIGHTING));
    EXPECT_TRUE(gl_enabled(GL_DEPTH_TEST));

    set_demo_state(2, 0.0f);
    begin_frame();
    gl_trace_start();
    scene_field(1);
    gl_trace_stop();
    std::vector<GlCall> caption_moves;
    for (const GlCall& call : gl_calls)
        if (call.name == "glTranslatef" && call.args[2] == -10.0) caption_moves.push_back(call);
    ASSERT_EQ(caption_moves.size(), 2u);
    EXPECT_FLOAT_EQ(caption_moves[0].args[0], -5.0f);
    EXPECT_FLOAT_EQ(caption_moves[1].args[0], 6.0f);
    EXPECT_NEAR(gl_floats(GL_CURRENT_COLOR, 4)[3], 0.4f, 1e-6);
}

// The letterbox bars hide about 94 rows at the top and the bottom, always.
TEST_F(Frame, LetterboxBarsInEveryScene)
{
    for (int scene = 1; scene <= 10; ++scene) {
        SCOPED_TRACE(testing::Message() << "scene " << scene);
        set_demo_state(scene, 30.0f, 60.0f, 30.0f, 2, 11.0f);
        const std::vector<uint8_t> rgba = offscreen_render(draw_frame);
        for (int y : {0, 40, 92, 387, 440, 479}) EXPECT_TRUE(row_is_black(rgba, y)) << "row " << y;
        EXPECT_FALSE(row_is_black(rgba, 97));
        EXPECT_FALSE(row_is_black(rgba, 382));
    }
}

namespace {
// The middle band of the picture, clear of the letterbox and the twinkle rows.
std::vector<uint8_t> middle_band(const std::vector<uint8_t>& rgba)
{
    return std::vector<uint8_t>(rgba.begin() + 140 * 640 * 4, rgba.begin() + 340 * 640 * 4);
}
std::vector<uint8_t> frame_band(int scene, float t, int fade_mode, float fade_time)
{
    set_demo_state(scene, t, t, t, fade_mode, fade_time);
    return middle_band(offscreen_render(draw_frame));
}
}  // namespace

TEST_F(Frame, VeilModes)
{
    // Mode 2 from fade_time 11 is opaque: two different scenes (both lit) look the same.
    EXPECT_EQ(frame_band(1, 20.0f, 2, 11.0f), frame_band(7, 20.0f, 2, 11.0f));
    EXPECT_EQ(frame_band(1, 20.0f, 2, 30.0f), frame_band(7, 20.0f, 2, 30.0f));
    // Not yet opaque at 5.5, and mode 1 is gone from 18 on: the scenes show through.
    EXPECT_NE(frame_band(1, 20.0f, 2, 5.5f), frame_band(7, 20.0f, 2, 5.5f));
    // No veil in mode 0: the same picture as a veil faded out to nothing.
    EXPECT_EQ(frame_band(3, 20.0f, 0, 0.0f), frame_band(3, 20.0f, 1, 18.0f));
    EXPECT_EQ(frame_band(3, 20.0f, 0, 0.0f), frame_band(3, 20.0f, 1, 50.0f));
    EXPECT_NE(frame_band(3, 20.0f, 0, 0.0f), frame_band(3, 20.0f, 1, 9.0f));
}

TEST_F(Frame, FinaleHasNoVeilAndNoTwinkles)
{
    // The veil: a finale frame with a veil almost opaque (mode 1 just after a
    // cut, mode 2 long after its start) is the same picture as one without;
    // the globe's frame under the same veils is not.
    for (int fade_mode : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "fade mode " << fade_mode);
        const float fade_time = fade_mode == 1 ? 0.5f : 30.0f;
        EXPECT_EQ(frame_band(10, 40.0f, fade_mode, fade_time), frame_band(10, 40.0f, 0, 0.0f));
        EXPECT_NE(frame_band(9, 40.0f, fade_mode, fade_time), frame_band(9, 40.0f, 0, 0.0f));
    }

    // The twinkles: over 200 frames some select a column, whose alpha would grow.
    for (float& alpha : twinkle_alpha) alpha = 0.0f;
    set_demo_state(10, 3.0f, 3.0f, 3.0f, 1, 0.5f);
    for (int i = 0; i < 200; ++i) draw_frame();
    for (float alpha : twinkle_alpha) EXPECT_EQ(alpha, 0.0f);
    // Nor are they drawn: with every twinkle at alpha 0.9 the finale's frame
    // is the same picture as with every one at 0, where the globe's is not.
    const auto picture_with_twinkles_at = [](int scene, float alpha) {
        for (float& a : twinkle_alpha) a = alpha;
        srand(1);
        set_demo_state(scene, 3.0f, 3.0f, 3.0f, 1, 30.0f);
        return offscreen_render(draw_frame);
    };
    EXPECT_EQ(picture_with_twinkles_at(10, 0.9f), picture_with_twinkles_at(10, 0.0f));
    EXPECT_NE(picture_with_twinkles_at(9, 0.9f), picture_with_twinkles_at(9, 0.0f));
}

TEST_F(Frame, TwinkleAlphaClimbsTenTimesThenFallsBack)
{
    // Each selection adds 0.1 in double precision and keeps the nearest float:
    // the steps, worked out one by one, drift above the tenths from the
    // seventh on and reach just over 1 at the tenth, which ends the climb.
    const float climb[10] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.700000048f, 0.800000072f, 0.900000095f, 1.00000012f};
    const int column = 5;
    twinkle_alpha[column] = 0.0f;
    twinkle_index = column;
    for (int selection = 1; selection <= 10; ++selection) {
        draw_twinkle_pair(column);
        EXPECT_EQ(twinkle_alpha[column], climb[selection - 1]) << "selection " << selection;
    }
    draw_twinkle_pair(column);
    EXPECT_EQ(twinkle_alpha[column], 0.1f);

    // Index 18 selects no column; other columns never change.
    float before[twinkle_columns];
    for (int i = 0; i < twinkle_columns; ++i) before[i] = twinkle_alpha[i];
    twinkle_index = 18;
    draw_twinkles();
    for (int i = 0; i < twinkle_columns; ++i) EXPECT_EQ(twinkle_alpha[i], before[i]);
}

// Every frame picks a column 0 to 17, or 18 for none, from rand(): 18 about
// 1821 times in 32768, each column about 1820 times, 0 almost never.
TEST_F(Frame, TwinkleColumnsAreChosenEvenly)
{
    const int draws = 327680;
    int seen[19] = {};
    for (int i = 0; i < draws; ++i) {
        choose_twinkle();
        ASSERT_GE(twinkle_index, 0);
        ASSERT_LE(twinkle_index, 18);
        ++seen[twinkle_index];
    }
    for (int column = 1; column <= 17; ++column) EXPECT_NEAR(seen[column], 18200, 600) << "column " << column;
    EXPECT_NEAR(seen[18], 18210, 600);
    EXPECT_LT(seen[0], 40);
}
