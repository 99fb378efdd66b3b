// Leaving out what cannot change a pixel (draw_all off): the two rules on their
// own, the state a left-out primitive leaves, the switch, and the frames of
// every scene drawn both ways, equal byte for byte with the same state after.
#include "scene_fixture.h"

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>

#include "geometry/primitives.h"
#include "geometry/visibility.h"
#include "gl_trace.h"
#include "test_projection.h"

class Skipping : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(open_scene_context()); }
    void TearDown() override { draw_all = true; }
};

namespace {

using GlState = std::vector<std::pair<std::string, float>>;

// The OpenGL state a draw may leave for later ones, value by value.
GlState gl_state()
{
    GlState state;
    auto add = [&state](const std::string& name, const float* values, int n) {
        for (int i = 0; i < n; ++i) state.push_back({name + "[" + std::to_string(i) + "]", values[i]});
    };
    const std::pair<GLenum, const char*> vectors[] = {{GL_CURRENT_COLOR, "colour"},
                                                      {GL_CURRENT_NORMAL, "normal"},
                                                      {GL_CURRENT_TEXTURE_COORDS, "tc"},
                                                      {GL_MODELVIEW_MATRIX, "modelview"},
                                                      {GL_PROJECTION_MATRIX, "projection"}};
    const int sizes[] = {4, 3, 4, 16, 16};
    for (int i = 0; i < 5; ++i) add(vectors[i].second, gl_floats(vectors[i].first, sizes[i]).data(), sizes[i]);
    const std::pair<GLenum, const char*> integers[] = {
        {GL_TEXTURE_BINDING_2D, "texture"}, {GL_MODELVIEW_STACK_DEPTH, "stack depth"},
        {GL_SHADE_MODEL, "shade model"},    {GL_BLEND_SRC, "blend src"},
        {GL_BLEND_DST, "blend dst"},        {GL_MATRIX_MODE, "matrix mode"}};
    for (const auto& i : integers) state.push_back({i.second, static_cast<float>(gl_int(i.first))});
    const std::pair<GLenum, const char*> caps[] = {
        {GL_DEPTH_TEST, "depth test"}, {GL_LIGHTING, "lighting"},
        {GL_LIGHT0, "light 0"},        {GL_LIGHT1, "light 1"},
        {GL_BLEND, "blend"},           {GL_CULL_FACE, "cull face"},
        {GL_TEXTURE_2D, "texture 2d"}, {GL_COLOR_MATERIAL, "colour material"}};
    for (const auto& c : caps) state.push_back({c.second, gl_enabled(c.first) ? 1.0f : 0.0f});
    float v[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, v);
    add("light 0 position", v, 4);
    glGetLightfv(GL_LIGHT1, GL_POSITION, v);
    add("light 1 position", v, 4);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, v);
    add("ambient", v, 4);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, v);
    add("diffuse", v, 4);
    return state;
}

void expect_same_state(const GlState& skipping, const GlState& literal)
{
    ASSERT_EQ(skipping.size(), literal.size());
    for (size_t i = 0; i < literal.size(); ++i) EXPECT_EQ(skipping[i].second, literal[i].second) << literal[i].first;
}

std::vector<GLuint> read_depth()
{
    std::vector<GLuint> depth(640 * 480);
    glReadPixels(0, 0, 640, 480, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, depth.data());
    return depth;
}

// How many elements differ, and where the first difference is (or -1).
template <typename T> std::pair<long, long> differences(const std::vector<T>& a, const std::vector<T>& b)
{
    long count = 0, first = -1;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) {
            if (first < 0) first = static_cast<long>(i);
            ++count;
        }
    return {count + static_cast<long>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()), first};
}

// A 2 x 2 opaque white texture of the test's own.
GLuint opaque_texture()
{
    static GLuint name = 0;
    if (name == 0) {
        const GLubyte texels[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    }
    return name;
}

}  // namespace

TEST_F(Skipping, SwitchReadFromTheEnvironment)
{
    const char* saved = std::getenv("DEMO_DRAW_ALL");
    const std::string saved_value = saved ? saved : "";
    const struct {
        const char* value;  // nullptr: unset
        bool draws_all;
    } cases[] = {{nullptr, false}, {"1", true},   {"0", false}, {"", false},
                 {"yes", false},   {" 1", false}, {"11", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv("DEMO_DRAW_ALL", c.value, 1);
        else
            unsetenv("DEMO_DRAW_ALL");
        draw_all = !c.draws_all;
        read_draw_all_from_environment();
        EXPECT_EQ(draw_all, c.draws_all);
    }
    if (saved)
        setenv("DEMO_DRAW_ALL", saved_value.c_str(), 1);
    else
        unsetenv("DEMO_DRAW_ALL");
}

TEST_F(Skipping, PrismBoundHoldsEveryVertexTightly)
{
    gl_trace_start();
    draw_prism();
    gl_trace_stop();
    double farthest = 0;
    int vertices = 0;
    for (const GlCall& call : gl_calls)
        if (call.name == "glVertex3f") {
            ++vertices;
            farthest = std::max(
                farthest,
                std::sqrt(call.args[0] * call.args[0] + call.args[1] * call.args[1] + call.args[2] * call.args[2]));
        }
    EXPECT_EQ(vertices, 72);
    EXPECT_LE(farthest, prism_bound_radius);
    EXPECT_GT(farthest, prism_bound_radius - 0.001);
}

// A left-out primitive leaves the state that drawing it leaves.
TEST_F(Skipping, SkippedPrimitiveLeavesTheStateOfTheDrawnOne)
{
    const struct {
        const char* what;
        void (*draw)();
        void (*skip)();
    } cases[] = {
        {"quad", [] { draw_quad(1.0f, 2.0f, static_cast<signed char>(tex_circle)); },
         [] { skip_quad(static_cast<signed char>(tex_circle)); }},
        {"untextured quad", [] { draw_quad(5.0f, 5.0f, 0); }, [] { skip_quad(0); }},
        {"card", [] { draw_box(5.0f, 10.0f, 0.0f, tex_title, 1.0f, 0.0f, 0.0f); },
         [] { skip_box(tex_title, 1.0f, 0.0f, 0.0f); }},
        {"box with a second texture", [] { draw_box(1.0f, 2.0f, 3.0f, tex_title, 0.5f, tex_circle, 0.25f); },
         [] { skip_box(tex_title, 0.5f, tex_circle, 0.25f); }},
        {"letterbox bar", [] { draw_box(0.15f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f); },
         [] { skip_box(0.0f, 0.0f, 0.0f, 0.0f); }},
        {"prism", draw_prism, skip_prism},
    };
    auto prior_state = [] {
        glLoadIdentity();
        glTranslatef(0.0f, 0.0f, -20.0f);
        glColor4f(0.2f, 0.3f, 0.4f, 0.5f);
        glNormal3f(0.3f, 0.4f, 0.5f);
        glTexCoord2f(0.7f, 0.8f);
        glBindTexture(GL_TEXTURE_2D, tex_chaos);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        begin_frame();
        prior_state();
        const GlState before = gl_state();
        c.draw();
        const GlState drawn = gl_state();
        prior_state();
        c.skip();
        expect_same_state(gl_state(), drawn);
        EXPECT_NE(drawn, before) << "the draw changes some state";
    }
}

// The alpha rule, against what drawing a full-screen card under each state
// does to the colour and depth buffers.
TEST_F(Skipping, ZeroAlphaSkippedOnlyWhereTheCardChangesNothing)
{
    enum Effect { no_change, changes, not_checked };
    const struct {
        const char* what;
        void (*state)();
        float alpha;
        bool skipped;
        Effect effect;
    } cases[] = {
        {"frame state, alpha 0", [] {}, 0.0f, true, no_change},
        {"negative alpha", [] {}, -0.3f, true, no_change},
        {"unlit, negative alpha", [] { glDisable(GL_LIGHTING); }, -0.05f, true, no_change},
        {"texture modulated", [] { glBindTexture(GL_TEXTURE_2D, opaque_texture()); }, 0.0f, true, no_change},
        {"alpha above 0", [] {}, 0.1f, false, changes},
        {"alpha NaN", [] {}, std::nanf(""), false, not_checked},
        {"depth test on", [] { glEnable(GL_DEPTH_TEST); }, 0.0f, false, changes},
        {"blending off", [] { glDisable(GL_BLEND); }, 0.0f, false, changes},
        {"additive blend", [] { glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); }, 0.0f, false, changes},
        {"lit, colour material off", [] { glDisable(GL_COLOR_MATERIAL); }, 0.0f, false, changes},
        {"lit, colour material on the ambient only", [] { glColorMaterial(GL_FRONT, GL_AMBIENT); }, 0.0f, false,
         changes},
        {"texture replaces the colour",
         [] {
             glBindTexture(GL_TEXTURE_2D, opaque_texture());
             glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
         },
         0.0f, false, changes},
        {"two-sided lighting", [] { glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE); }, 0.0f, false, not_checked},
        {"stencil test on", [] { glEnable(GL_STENCIL_TEST); }, 0.0f, false, not_checked},
    };
    draw_all = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_demo_state(2, 3.0f);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glLoadIdentity();
        begin_frame();
        glLoadIdentity();
        glTranslatef(0.0f, 0.0f, -1.0f);
        glBindTexture(GL_TEXTURE_2D, 0);
        c.state();
        const std::vector<uint8_t> colour = offscreen_read_pixels();
        const std::vector<GLuint> depth = read_depth();
        glColor4f(1.0f, 1.0f, 1.0f, c.alpha);
        EXPECT_EQ(blend_changes_nothing(c.alpha), c.skipped);
        const GLint texture = gl_int(GL_TEXTURE_BINDING_2D);
        draw_box(4.0f, 4.0f, 0.0f, static_cast<float>(texture), 1.0f, 0.0f, 0.0f);
        const bool changed =
            differences(offscreen_read_pixels(), colour).first + differences(read_depth(), depth).first;
        if (c.effect != not_checked) {
            EXPECT_EQ(changed, c.effect == changes);
        }
        draw_all = true;
        EXPECT_FALSE(blend_changes_nothing(c.alpha)) << "nothing is skipped with draw_all set";
        draw_all = false;
        glPopAttrib();
    }
}

namespace {

// A rotation of `degrees` about the unit axis u, applied to v (double precision).
void rotate(const double u[3], double degrees, const double v[3], double out[3])
{
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const double dot = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    const double cross[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    for (int i = 0; i < 3; ++i) out[i] = v[i] * c + cross[i] * s + u[i] * dot * (1 - c);
}

}  // namespace

// Prisms placed about their bounding radius outside each plane of the view,
// in a turned and shifted frame: every one the sphere test leaves out draws no
// pixel, even with face culling off; some of those lie within 0.1 of the bound.
TEST_F(Skipping, PrismLeftOutOfTheViewWouldDrawNoPixel)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    set_test_projection();
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    draw_all = false;

    // The frame the planes are loaded in: eye = shift + turn(frame point).
    const double turn_axis[3] = {0.26726124, 0.53452248, 0.80178373};
    const double turn_degrees = 37.0, shift[3] = {3.0, -7.0, -50.0};
    const double half_height = std::tan(M_PI / 6.0), half_width = half_height * 4.0 / 3.0;

    std::mt19937 random(19);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int left_out = 0, close = 0;
    for (int trial = 0; trial < 1200; ++trial) {
        const int plane = trial % 6;
        // A point on that face of the view volume and the face's outward normal, in eye space.
        double point[3], normal[3];
        const double depth = plane == 4 ? 0.5 : plane == 5 ? 400.0 : 0.5 + 399.5 * unit(random);
        const double across = 2.0 * unit(random) - 1.0;
        if (plane < 2) {  // left, right
            const double side = plane == 0 ? -1.0 : 1.0;
            point[0] = side * depth * half_width, point[1] = across * depth * half_height, point[2] = -depth;
            const double length = std::sqrt(1.0 + half_width * half_width);
            normal[0] = side / length, normal[1] = 0.0, normal[2] = half_width / length;
        } else if (plane < 4) {  // bottom, top
            const double side = plane == 2 ? -1.0 : 1.0;
            point[0] = across * depth * half_width, point[1] = side * depth * half_height, point[2] = -depth;
            const double length = std::sqrt(1.0 + half_height * half_height);
            normal[0] = 0.0, normal[1] = side / length, normal[2] = half_height / length;
        } else {  // near, far
            point[0] = across * depth * half_width, point[1] = (2.0 * unit(random) - 1.0) * depth * half_height;
            point[2] = -depth;
            normal[0] = normal[1] = 0.0, normal[2] = plane == 4 ? 1.0 : -1.0;
        }
        const double beyond = prism_bound_radius + (unit(random) - 0.5);
        double eye[3], frame[3], relative[3];
        for (int i = 0; i < 3; ++i) eye[i] = point[i] + beyond * normal[i];
        for (int i = 0; i < 3; ++i) relative[i] = eye[i] - shift[i];
        rotate(turn_axis, -turn_degrees, relative, frame);
        const float x = static_cast<float>(frame[0]), y = static_cast<float>(frame[1]),
                    z = static_cast<float>(frame[2]);

        glLoadIdentity();
        glTranslatef(static_cast<float>(shift[0]), static_cast<float>(shift[1]), static_cast<float>(shift[2]));
        glRotatef(static_cast<float>(turn_degrees), static_cast<float>(turn_axis[0]), static_cast<float>(turn_axis[1]),
                  static_cast<float>(turn_axis[2]));
        ViewPlanes view;
        load_view_planes(view);
        if (!outside_view(view, x, y, z, prism_bound_radius)) continue;
        ++left_out;
        close += beyond < prism_bound_radius + 0.1;

        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glTranslatef(x, y, z);
        glRotatef(static_cast<float>(360.0 * unit(random)), static_cast<float>(unit(random) - 0.5),
                  static_cast<float>(unit(random) - 0.5), static_cast<float>(unit(random) - 0.5));
        draw_prism();
        const std::vector<uint8_t> pixels = offscreen_read_pixels();
        long lit = 0;
        for (uint8_t p : pixels) lit += p != 0;
        ASSERT_EQ(lit, 0) << "trial " << trial << ", plane " << plane << ", " << beyond - prism_bound_radius
                          << " beyond the bound";
    }
    glPopAttrib();
    glLoadIdentity();
    EXPECT_GT(left_out, 400);
    EXPECT_GT(close, 20);
}

namespace {

struct Moment {
    int scene;
    float t, s, g;
    int fade_mode;
    float fade_time;
    int skipped;  // begin/end pairs the skipping path leaves out of the frame; -1: some
};

struct Drawn {
    std::vector<uint8_t> colour;
    std::vector<GLuint> depth;
    GlState after_scene, after_frame;
    int begins;
};

// The same start for both paths: clocks, the twinkle columns and rand().
void start_moment(const Moment& m)
{
    glLoadIdentity();  // as the previous frame's last overlay leaves it
    set_demo_state(m.scene, m.t, m.s, m.g, m.fade_mode, m.fade_time);
    for (int i = 0; i < twinkle_columns; ++i) twinkle_alpha[i] = 0.1f * static_cast<float>(i % 11);
    std::srand(5);
}

Drawn draw_moment(const Moment& m, bool everything)
{
    draw_all = everything;
    Drawn d;
    start_moment(m);
    begin_frame();
    draw_scene();
    d.after_scene = gl_state();
    start_moment(m);
    gl_trace_start();
    draw_frame();
    gl_trace_stop();
    d.begins = gl_count("glBegin");
    d.after_frame = gl_state();
    d.colour = offscreen_read_pixels();
    d.depth = read_depth();
    return d;
}

// The same picture, depth buffer and state after the scene and after the frame.
void expect_same_frame(const Drawn& skipping, const Drawn& literal)
{
    const std::pair<long, long> colour = differences(skipping.colour, literal.colour);
    EXPECT_EQ(colour.first, 0) << "colour bytes differ, first at pixel " << colour.second / 4;
    const std::pair<long, long> depth = differences(skipping.depth, literal.depth);
    EXPECT_EQ(depth.first, 0) << "depth values differ, first at " << depth.second;
    {
        SCOPED_TRACE("after the scene");
        expect_same_state(skipping.after_scene, literal.after_scene);
    }
    {
        SCOPED_TRACE("after the frame");
        expect_same_state(skipping.after_frame, literal.after_frame);
    }
}

}  // namespace

TEST_F(Skipping, EveryFrameEqualsTheOneWithEverythingDrawn)
{
    const int veil = 2 * 6, title_layers = 28 * 6, card = 6, quad = 1;
    const Moment moments[] = {
        // Title: the title card at alpha byte 0, then 1; the sway at both ends; opaque; the veil fading in.
        {1, 0.0f, 0.0f, 0.0f, 0, 0.0f, title_layers + card},
        {1, 0.25f, 0.5f, 0.0f, 0, 0.0f, title_layers},
        {1, 31.4f, 62.8f, 0.0f, 0, 0.0f, title_layers},
        {1, 94.2f, 188.4f, 0.0f, 2, 0.0f, title_layers + veil},
        {1, 120.0f, 240.0f, 0.0f, 2, 5.0f, title_layers},
        {1, 140.0f, 280.0f, 0.0f, 2, 12.0f, title_layers},
        // Field: the first frame under the opaque veil; the view rocking to both ends and turning.
        {2, 0.0f, 290.0f, 0.0f, 1, 0.0f, -1},
        {2, 7.3f, 31.4f, 0.0f, 1, 17.9f, -1},
        {2, 50.0f, 94.2f, 0.0f, 1, 18.0f, -1},
        {2, 123.0f, 400.0f, 0.0f, 1, 60.0f, -1},
        {2, 2000.0f, 4000.0f, 0.0f, 1, 400.0f, -1},
        // Frames: nothing to leave out but the faded veil.
        {3, 0.0f, 0.0f, 0.0f, 1, 0.0f, 0},
        {3, 20.0f, 10.0f, 0.0f, 1, 17.9f, 0},
        {3, 40.0f, 20.0f, 0.0f, 1, 18.0f, veil},
        {3, 100.0f, 50.0f, 0.0f, 1, 200.0f, veil},
        // Wheels over the field.
        {4, 0.0f, 600.0f, 0.0f, 1, 0.0f, -1},
        {4, 45.0f, 660.0f, 0.0f, 1, 30.0f, -1},
        {4, 90.0f, 31.4f, 0.0f, 2, 0.0f, -1},
        // Rows: the ends of the rows lie off the sides.
        {5, 0.0f, 700.0f, 0.0f, 1, 0.0f, -1},
        {5, 33.0f, 760.0f, 0.0f, 1, 18.5f, -1},
        {5, 77.0f, 800.0f, 0.0f, 2, 3.0f, -1},
        {5, 5000.0f, 9000.0f, 0.0f, 1, 100.0f, -1},
        // Greetings and globe: the veil only.
        {6, 0.0f, 0.0f, 0.0f, 1, 5.0f, 0},
        {6, 50.0f, 0.0f, 30.0f, 1, 50.0f, veil},
        {6, 70.0f, 0.0f, 50.0f, 2, 11.5f, 0},
        {9, 0.0f, 1100.0f, 0.0f, 1, 0.1f, 0},
        {9, 30.0f, 1160.0f, 0.0f, 1, 40.0f, veil},
        // Chaos: flat, at the top and the bottom of the swell, late clocks.
        {7, 0.0f, 900.0f, 0.0f, 1, 0.0f, -1},
        {7, 62.83f, 960.0f, 0.0f, 1, 20.0f, -1},
        {7, 188.5f, 1000.0f, 0.0f, 1, 40.0f, -1},
        {7, 100.0f, 4000.0f, 0.0f, 2, 7.0f, -1},
        {7, 3000.0f, 8000.0f, 0.0f, 1, 90.0f, -1},
        // Tunnel: far rings beyond the far plane; the nearest ring at the near
        // plane and passing behind the eye; almost all of it behind.
        {8, 0.0f, 0.0f, 0.0f, 1, 0.0f, -1},
        {8, 3.5f, 0.0f, 0.0f, 1, 3.5f, -1},
        {8, 6.25f, 0.0f, 0.0f, 1, 6.25f, -1},
        {8, 20.0f, 0.0f, 0.0f, 1, 20.0f, -1},
        {8, 45.5f, 0.0f, 0.0f, 1, 45.5f, -1},
        {8, 77.0f, 0.0f, 0.0f, 2, 10.0f, -1},
        {8, 299.0f, 0.0f, 0.0f, 1, 299.0f, -1},
        // Finale: the flash at full strength, at its last visible byte, faded; late.
        {10, 0.0f, 0.0f, 0.0f, 1, 0.0f, 0},
        {10, 5.0f, 0.0f, 0.0f, 1, 5.0f, 0},
        {10, 5.1f, 0.0f, 0.0f, 1, 5.1f, quad},
        {10, 60.0f, 0.0f, 0.0f, 1, 60.0f, quad},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(testing::Message() << "scene " << m.scene << " t " << m.t << " spin " << m.s << " fade "
                                        << m.fade_mode << "/" << m.fade_time);
        const Drawn literal = draw_moment(m, true);
        const Drawn skipping = draw_moment(m, false);
        expect_same_frame(skipping, literal);
        if (m.skipped >= 0)
            EXPECT_EQ(literal.begins - skipping.begins, m.skipped);
        else
            EXPECT_GT(literal.begins - skipping.begins, 0);
    }
}

// With a view that starts beyond every object (near plane at 1000), every
// prism is left out, and what the scenes leave is still what drawing all of
// them leaves: the normal of the last prism, the texture, the colour.
TEST_F(Skipping, SceneSeeingNoPrismLeavesTheSameState)
{
    const struct {
        Moment moment;
        int prisms;
    } cases[] = {
        {{2, 12.0f, 40.0f, 0.0f, 1, 30.0f, -1}, 1600}, {{4, 12.0f, 40.0f, 0.0f, 1, 30.0f, -1}, 1600},
        {{5, 12.0f, 40.0f, 0.0f, 1, 30.0f, -1}, 70},   {{7, 70.0f, 40.0f, 0.0f, 1, 30.0f, -1}, 1600},
        {{8, 12.0f, 40.0f, 0.0f, 1, 30.0f, -1}, 2250},
    };
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glFrustum(-1000.0, 1000.0, -750.0, 750.0, 1000.0, 2000.0);
    glMatrixMode(GL_MODELVIEW);
    for (const auto& c : cases) {
        const Moment& m = c.moment;
        SCOPED_TRACE(testing::Message() << "scene " << m.scene);
        const Drawn literal = draw_moment(m, true);
        const Drawn skipping = draw_moment(m, false);
        expect_same_frame(skipping, literal);
        int polygons[2];
        for (int everything = 0; everything < 2; ++everything) {
            start_moment(m);
            draw_all = everything == 1;
            begin_frame();
            gl_trace_start();
            draw_scene();
            gl_trace_stop();
            polygons[everything] = gl_count("glBegin", GL_POLYGON);
        }
        EXPECT_EQ(polygons[1] - polygons[0], 24 * c.prisms) << "every prism left out";
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
