// Scene 2's captions, and scenes 4 to 10: the state each leaves for the overlays, what each draws per
// frame, and the facts their pictures rest on.
#include "scene_fixture.h"

#include <algorithm>
#include <cmath>

#include "gl_trace.h"

class Scenes : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(open_scene_context()); }
};

namespace {

// Draws the scene of scene_id after the frame's own start, recording the calls.
void trace_scene()
{
    begin_frame();
    gl_trace_start();
    draw_scene();
    gl_trace_stop();
}

// Feedback of what draw() draws after the frame's start (the frame's own
// cloud cards are dropped); by default the scene of scene_id.
void (*feedback_draw)();
std::vector<FeedbackPrimitive> scene_feedback(void (*draw)() = [] { draw_scene(); })
{
    feedback_draw = draw;
    std::vector<FeedbackPrimitive> all = offscreen_feedback([] {
        begin_frame();
        glPassThrough(1.0f);
        feedback_draw();
    });
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].token == GL_PASS_THROUGH_TOKEN) return {all.begin() + i + 1, all.end()};
    return {};
}

std::vector<GlCall> calls_named(const std::string& name)
{
    std::vector<GlCall> found;
    for (const GlCall& call : gl_calls)
        if (call.name == name) found.push_back(call);
    return found;
}

}  // namespace

struct SceneFacts {
    int scene;
    bool depth_test, lighting;
    GLenum shade_model;
    const GLuint* texture;           // nullptr: texture 0
    float colour[4];                 // at t = 2, spin 6, worked out by hand
    int quads, polygons, triangles;  // glBegin calls per mode
    float matrix_z;                  // model-view translation z left behind
};

TEST_F(Scenes, StateLeftAndCountsDrawnPerFrame)
{
    const float t = 2.0f, s = 6.0f;
    const SceneFacts table[] = {
        {4, false, true, GL_FLAT, nullptr, {0, 0, 0, 0.6f}, 6, 1600 * 24 + 2 * (128 + 288), 0, -1},
        {5,
         true,
         true,
         GL_FLAT,
         &tex_dmove,
         {1, 1, 1, 0.809185f},  // (sin(2/3) + 1) / 2
         12,
         70 * 24 + 128 + 288,
         0,
         -1},
        {6, false, false, GL_FLAT, &tex_welove, {1, 1, 1, 1}, 1, 11 * 144, 0, -51},
        {7, false, true, GL_SMOOTH, &tex_chaos, {1, 1, 1, 1}, 6, 1600 * 24, 0, -1},
        {8, false, false, GL_SMOOTH, &tex_sigil, {1, 1, 1, 0.1f}, 1, 50 * 45 * 24, 0, -1},
        {9,
         true,
         false,
         GL_FLAT,
         nullptr,
         {1, 1, 1, -0.975738f},
         48 * 6,  // sin(sqrt(14) + 0.75)
         0,
         360 + 224,
         -1},
        {10, false, true, GL_SMOOTH, &tex_village, {1, 1, 1, -0.433333f}, 223, 0, 0, -1},
    };
    for (const SceneFacts& f : table) {
        SCOPED_TRACE(testing::Message() << "scene " << f.scene);
        set_demo_state(f.scene, t, s, t);
        trace_scene();
        EXPECT_EQ(gl_enabled(GL_DEPTH_TEST), f.depth_test);
        EXPECT_EQ(gl_enabled(GL_LIGHTING), f.lighting);
        EXPECT_TRUE(gl_enabled(GL_LIGHT0));
        EXPECT_FALSE(gl_enabled(GL_LIGHT1));
        EXPECT_EQ(gl_int(GL_SHADE_MODEL), static_cast<GLint>(f.shade_model));
        EXPECT_EQ(static_cast<GLuint>(gl_int(GL_TEXTURE_BINDING_2D)), f.texture ? *f.texture : 0u);
        const std::vector<float> colour = gl_floats(GL_CURRENT_COLOR, 4);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(colour[i], f.colour[i], 1e-6) << "colour " << i;
        EXPECT_EQ(gl_count("glBegin", GL_QUADS), f.quads);
        EXPECT_EQ(gl_count("glBegin", GL_POLYGON), f.polygons);
        EXPECT_EQ(gl_count("glBegin", GL_TRIANGLES), f.triangles);
        EXPECT_EQ(gl_int(GL_MODELVIEW_STACK_DEPTH), 1);
        EXPECT_EQ(gl_floats(GL_MODELVIEW_MATRIX, 16)[14], f.matrix_z);
    }
}

TEST_F(Scenes, WheelsBigPairBelowTheAxisAndSmallCopyOverTheFrameCard)
{
    set_demo_state(4, 0.0f);
    const std::vector<FeedbackPrimitive> prims = scene_feedback(scene_wheels);
    double white_y = 0, white_left = 1e9, white_right = -1e9;
    int white = 0, black = 0;
    for (const FeedbackPrimitive& p : prims) {
        if (p.token != GL_POLYGON_TOKEN) continue;
        const FeedbackVertex& v = p.vertices[0];
        if (v.r == 0 && v.g == 0 && v.b == 0) {
            ++black;
            // The frame card spans x 0..225 and y 145..335 in window pixels.
            for (const FeedbackVertex& w : p.vertices) {
                EXPECT_GT(w.x, 0.0f);
                EXPECT_LT(w.x, 225.0f);
                EXPECT_GT(w.y, 145.0f);
                EXPECT_LT(w.y, 335.0f);
            }
        } else if (v.a > 0.7f && p.vertices.size() == 3) {
            for (const FeedbackVertex& w : p.vertices) {
                white_left = std::min<double>(white_left, w.x);
                white_right = std::max<double>(white_right, w.x);
                white_y += w.y;
                ++white;
            }
        }
    }
    EXPECT_GT(black, 50);
    ASSERT_GT(white, 0);
    EXPECT_NEAR((white_left + white_right) / 2, 320.0, 2.0);  // straight below the axis...
    EXPECT_LT(white_y / white, 200.0);                        // ...in the lower half
}

TEST_F(Scenes, RowsMiddleRowTurnsInStep)
{
    struct Case {
        float t;
        float middle;  // the middle row's angle: -4 degrees a unit of time
    };
    for (Case c : {Case{0.0f, 0.0f}, Case{3.3f, -13.2f}, Case{91.0f, -364.0f}}) {
        const float t = c.t;
        set_demo_state(5, t);
        trace_scene();
        std::vector<double> angles;
        for (const GlCall& call : calls_named("glRotatef"))
            if (call.args[1] == 1 && call.args[2] == 0 && call.args[3] == 0) angles.push_back(call.args[0]);
        ASSERT_EQ(angles.size(), 71u);  // 70 prisms, then the wheel pair
        const double middle = angles[2 * 14];
        EXPECT_FLOAT_EQ(middle, c.middle);
        for (int column = 0; column < 14; ++column) EXPECT_EQ(angles[2 * 14 + column], middle);
        // x = -100, y = +-18 carry five whole turns: the same angle as the middle row.
        EXPECT_NEAR(std::remainder(angles[0] - middle, 360.0), 0.0, 1e-3);
        EXPECT_NEAR(std::remainder(angles[4 * 14] - middle, 360.0), 0.0, 1e-3);
    }
}

TEST_F(Scenes, GreetingCardChosenByGreetTime)
{
    ASSERT_NE(tex_greet1, 0u);
    struct Case {
        float greet_time;
        const GLuint* texture;
        float x, height;
    };
    const Case cases[] = {
        {0.0f, nullptr, 0, 0},
        {7.9f, nullptr, 0, 0},
        {8.0f, &tex_greet1, -25.5f, 3.2f},
        {16.0f, &tex_greet2, 25.5f, 3.2f},
        {32.0f, &tex_greet4, -25.0f, 3.2f},
        {48.0f, &tex_greet6, -25.5f, 3.1f},
        {63.9f, &tex_greet7, 0.0f, 3.2f},
        {64.0f, nullptr, 0, 0},
        {500.0f, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "greet_time " << c.greet_time);
        set_demo_state(6, 10.0f, 0.0f, c.greet_time);
        trace_scene();
        // The card is the one six-quad box: its bind comes right after the colour (1, 1, 1, 0.8).
        int greet_binds = 0;
        GLuint bound = 0;
        for (GLuint* tex : {&tex_greet1, &tex_greet2, &tex_greet3, &tex_greet4, &tex_greet5, &tex_greet6, &tex_greet7})
            if (gl_count("glBindTexture", *tex) > 0) {
                ++greet_binds;
                bound = *tex;
            }
        EXPECT_EQ(gl_count("glBegin", GL_QUADS), c.texture ? 7 : 1);
        if (!c.texture) {
            EXPECT_EQ(greet_binds, 0);
            continue;
        }
        EXPECT_EQ(greet_binds, 1);
        EXPECT_EQ(bound, *c.texture);
        // Card height from its +z face: the first four vertices after the card's bind.
        bool seen = false;
        std::vector<double> ys;
        for (const GlCall& call : gl_calls) {
            if (call.name == "glBindTexture" && call.args[0] == *c.texture) seen = true;
            if (seen && call.name == "glVertex3f" && ys.size() < 4) ys.push_back(call.args[1]);
        }
        ASSERT_EQ(ys.size(), 4u);
        EXPECT_NEAR(*std::max_element(ys.begin(), ys.end()) - *std::min_element(ys.begin(), ys.end()), c.height, 1e-6);
        bool moved = false;
        for (const GlCall& call : calls_named("glTranslatef"))
            moved |= call.args[0] == c.x && call.args[1] == 0 && call.args[2] == 0;
        EXPECT_TRUE(moved);
    }
}

TEST_F(Scenes, ChaosFieldFlatWhereTheSwellCrossesZero)
{
    const float pi = 3.14159265f;
    struct Case {
        float t;
        bool flat;
    };
    for (Case c : {Case{0.0f, true}, Case{40.0f * pi, true}, Case{80.0f * pi, true}, Case{20.0f * pi, false}}) {
        SCOPED_TRACE(c.t);
        set_demo_state(7, c.t, 10.0f);
        trace_scene();
        double highest = 0;
        int prisms = 0;
        for (const GlCall& call : calls_named("glTranslatef")) {
            // A prism's move is (x, y, z) with x and z on the grid.
            if (std::fmod(call.args[0] + 220.0, 11.0) != 0 || std::fmod(call.args[2] + 220.0, 11.0) != 0) continue;
            if (call.args[2] == -1.0 || call.args[2] == -130.0) continue;
            ++prisms;
            highest = std::max(highest, std::fabs(call.args[1]));
        }
        EXPECT_EQ(prisms, 1600);
        if (c.flat)
            EXPECT_LT(highest, 1e-3);
        else
            EXPECT_GT(highest, 50.0);
    }
}

// Scene 2's two captions pulse together: 0.4 at the start, 0.9 at the crest a
// quarter period (10 pi / 4 units) later, invisible (-0.1, clamped) at the
// trough, and the same again a whole period on.
TEST_F(Scenes, FieldCaptionsPulseBetweenInvisibleAndNineTenths)
{
    struct Case {
        float t;
        float alpha;
    };
    for (Case c : {Case{0.0f, 0.4f}, Case{7.853982f, 0.9f}, Case{23.561945f, 0.0f}, Case{39.269909f, 0.9f},
                   Case{15.707964f, 0.4f}}) {
        SCOPED_TRACE(c.t);
        set_demo_state(2, c.t);
        const std::vector<FeedbackPrimitive> prims = scene_feedback();
        ASSERT_GE(prims.size(), 2u);
        for (size_t i = prims.size() - 2; i < prims.size(); ++i) {  // the captions come last, unlit
            ASSERT_EQ(prims[i].token, GL_POLYGON_TOKEN);
            for (const FeedbackVertex& v : prims[i].vertices) EXPECT_NEAR(v.a, c.alpha, 1e-5);
        }
    }
}

TEST_F(Scenes, TunnelCardFadesInOverTwentyUnits)
{
    struct Case {
        float t;
        float alpha;
    };
    for (Case c : {Case{0.0f, 0.0f}, Case{10.0f, 0.5f}, Case{20.0f, 1.0f}, Case{300.0f, 1.0f}}) {
        SCOPED_TRACE(c.t);
        set_demo_state(8, c.t);
        const std::vector<FeedbackPrimitive> prims = scene_feedback();
        ASSERT_FALSE(prims.empty());
        const FeedbackPrimitive& card = prims.back();  // the card is drawn last, unlit
        ASSERT_EQ(card.token, GL_POLYGON_TOKEN);
        for (const FeedbackVertex& v : card.vertices) EXPECT_NEAR(v.a, c.alpha, 1e-6);
    }
}

TEST_F(Scenes, GlobeOpaqueUnderItsTranslucentBand)
{
    for (float t : {0.0f, 5.0f, 33.0f}) {
        SCOPED_TRACE(t);
        set_demo_state(9, t, 17.0f);
        const std::vector<FeedbackPrimitive> prims = scene_feedback();
        int globe = 0, band = 0;
        bool band_started = false;
        for (const FeedbackPrimitive& p : prims) {
            const FeedbackVertex& v = p.vertices.back();
            if (v.r == 1.0f && v.g == 1.0f) break;  // the unlit white cards follow the meshes
            if (v.a == 1.0f) {
                EXPECT_FALSE(band_started) << "the globe is drawn before the band";
                EXPECT_EQ(v.r, v.g);
                EXPECT_EQ(v.g, v.b);  // white under a white light
                ++globe;
            } else {
                EXPECT_NEAR(v.a, 0.7f, 1e-6);
                band_started = true;
                ++band;
            }
        }
        EXPECT_GT(globe, 100);
        EXPECT_GT(band, 40);
    }
}

TEST_F(Scenes, FinaleFlashFadesAndTheMatrixStackBalances)
{
    struct Case {
        float t;
        float flash;
    };
    for (Case c :
         {Case{0.0f, 1.0f}, Case{1.0f, 205.0f / 255}, Case{5.0f, 5.0f / 255}, Case{5.1f, 0.0f}, Case{60.0f, 0.0f}}) {
        SCOPED_TRACE(c.t);
        set_demo_state(10, c.t);
        const std::vector<FeedbackPrimitive> prims = scene_feedback();
        // The flash is what lies nearest, two units in front of the eye (window
        // depth about 0.75; everything else is 11 or more units away).
        int flash_vertices = 0;
        for (const FeedbackPrimitive& p : prims)
            for (const FeedbackVertex& v : p.vertices)
                if (v.z < 0.8f) {
                    EXPECT_NEAR(v.a, c.flash, 1e-6);
                    ++flash_vertices;
                }
        EXPECT_GE(flash_vertices, 6);

        trace_scene();
        EXPECT_EQ(gl_count("glPushMatrix"), gl_count("glPopMatrix"));
        EXPECT_EQ(gl_int(GL_MODELVIEW_STACK_DEPTH), 1);
        // 220 turning steps, each a rotation about z that adds up.
        int turns = 0;
        for (const GlCall& call : calls_named("glRotatef")) turns += call.args[3] == 1.0;
        EXPECT_EQ(turns, 220);
    }
}
