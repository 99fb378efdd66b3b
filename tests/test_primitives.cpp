// The drawing primitives, seen through the offscreen renderer: which faces
// survive culling from each side, which texture shows on which face and which
// way up, the state each call leaves, and the prism's 24 triangles with their
// corners, winding and normals.
#include "geometry/primitives.h"
#include "platform/offscreen/offscreen.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "test_projection.h"

namespace {

// Each test runs in its own 640 x 480 offscreen context. A failed open in SetUp skips the test
// body, but TearDown still runs. The size is repeated as plain numbers in pixel_at,
// set_invertible_ortho and object_point, so all of them must change together.
class Primitives : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(offscreen_open(640, 480)); }
    void TearDown() override { offscreen_close(); }
};

// Lighting that writes a normal into the colour: a red light along +x, a green
// one along +y and a blue one along +z (or along -x, -y, -z when negative), no
// ambient term, white diffuse material. A vertex's colour is then the positive
// parts of its normal's components (of their negatives, when negative).
void light_normals_as_colour(bool negative)
{
    // With colour material on, the current colour would overwrite the material set below and the
    // result would no longer depend on the normal alone.
    glDisable(GL_COLOR_MATERIAL);
    const GLfloat none[] = {0, 0, 0, 1};
    const GLfloat white[] = {1, 1, 1, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
    const float sign = negative ? -1.0f : 1.0f;
    for (int i = 0; i < 3; ++i) {
        GLenum light = GL_LIGHT0 + static_cast<GLenum>(i);
        GLfloat colour[] = {i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f, 1};
        // The fourth component 0 makes the light directional, so a vertex's position does not
        // affect its colour.
        GLfloat direction[] = {i == 0 ? sign : 0.0f, i == 1 ? sign : 0.0f, i == 2 ? sign : 0.0f, 0};
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        // GL transforms a light's position by the modelview matrix at the time of the call.
        // Identity keeps the three directions fixed to the eye, so the colours show normals after
        // the shape's own rotation.
        glLoadIdentity();
        glLightfv(light, GL_POSITION, direction);
        glPopMatrix();
        glLightfv(light, GL_AMBIENT, none);
        glLightfv(light, GL_DIFFUSE, colour);
        glLightfv(light, GL_SPECULAR, none);
        glEnable(light);
    }
    glEnable(GL_LIGHTING);
}

// Shoelace formula on window coordinates, where y points up: positive for counter-clockwise,
// negative for clockwise. The corners (0,0), (1,0), (1,1) sum to twice = 1 and give 0.5.
float window_area(const FeedbackPrimitive& p)
{
    float twice = 0;
    for (size_t i = 0; i < p.vertices.size(); ++i) {
        const FeedbackVertex& a = p.vertices[i];
        // The modulo joins the last vertex back to the first; without that edge the sum would not
        // describe a closed polygon.
        const FeedbackVertex& b = p.vertices[(i + 1) % p.vertices.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return 0.5f * twice;
}

// Screen area of the polygons drawn, in pixels; a face may come back split
// into triangles, and the rim faces of a card have no area.
struct Seen {
    float area;
    std::vector<FeedbackPrimitive> polygons;
};
// Feedback is produced after culling, so a culled face is simply missing from the list. Areas are
// added with their sign, so a clockwise face would lower the total instead of counting as seen.
Seen visible_polygons(void (*draw)())
{
    Seen seen{0, {}};
    for (const FeedbackPrimitive& p : offscreen_feedback(draw)) {
        if (p.token != GL_POLYGON_TOKEN || std::fabs(window_area(p)) < 1.0f) continue;
        seen.area += window_area(p);
        seen.polygons.push_back(p);
    }
    return seen;
}

// The primitive under test and whether it is seen from behind.
void (*shape)() = nullptr;
// The draw callbacks take no arguments, so tests hand them their choices through globals like this
// one. Set it before each render; draw_flat_textured reads it too.
bool from_behind = false;

void draw_shape_at_distance()
{
    glPushMatrix();
    // The rotation has to follow the translation in the code: the shape then turns about its own
    // centre and stays 3 units ahead. The other way round, the half turn would carry it behind the
    // eye.
    glTranslatef(0, 0, -3);
    if (from_behind) glRotatef(180, 0, 1, 0);
    glNormal3f(0, 0, 1);
    shape();
    glPopMatrix();
}

// Draws each shape from both sides and compares the visible area with a count of unit faces. A
// plain quad shows from one side only, and one negative size swaps which side; a card shows a face
// from either side.
TEST_F(Primitives, CulledFacesFromEitherSide)
{
    struct Case {
        const char* what;
        void (*draw)();
        int seen_front, seen_behind;
        bool lit;  // sends its own normal: blue = how much the visible face faces the eye
        float lit_front, lit_behind;
    };
    // The labels read the first argument as the height and the second as the width. In the lit
    // columns 1 means the visible face's normal points at the eye, and 0 means it points away.
    const Case cases[] = {
        {"quad", [] { draw_quad(1, 1, 0); }, 1, 0, false, 0, 0},
        {"quad, negative width", [] { draw_quad(1, -1, 0); }, 0, 1, false, 0, 0},
        {"quad, negative height", [] { draw_quad(-1, 1, 0); }, 0, 1, false, 0, 0},
        {"card", [] { draw_box(1, 1, 0, 0, 1, 0, 0); }, 1, 1, true, 1, 1},
        {"card, 2 x 0.5", [] { draw_box(0.5f, 2, 0, 0, 1, 0, 0); }, 1, 1, true, 1, 1},
        // Mirrored: from either side the face that looks away is drawn.
        {"card, negative width", [] { draw_box(1, -1, 0, 0, 1, 0, 0); }, 1, 1, true, 0, 0},
        {"card, negative height", [] { draw_box(-1, 1, 0, 0, 1, 0, 0); }, 1, 1, true, 0, 0},
    };
    set_test_projection();
    light_normals_as_colour(false);
    for (const Case& c : cases) {
        shape = c.draw;
        for (bool behind : {false, true}) {
            from_behind = behind;
            Seen seen = visible_polygons(draw_shape_at_distance);
            std::string where = std::string(c.what) + (behind ? ", from behind" : ", from the front");
            // Faces seen, counted by area: a 1 x 1 face at distance 3 covers
            // unit^2 pixels; area is positive when counter-clockwise on screen.
            const float unit = 240.0f / (3.0f * 0.57735027f);
            // unit is about 138.56 pixels, so a 1 x 1 face covers 19200 square pixels and the
            // ratio comes out near 1; with the face culled it is 0. The tolerance allows about 192
            // square pixels.
            EXPECT_NEAR(seen.area / (unit * unit), behind ? c.seen_behind : c.seen_front, 0.01f) << where;
            // Unlit shapes keep whatever normal the caller set, so their colour says nothing about
            // the face; with no polygons there is no colour to check.
            if (seen.polygons.empty() || !c.lit) continue;
            for (const FeedbackPrimitive& p : seen.polygons) {
                EXPECT_NEAR(p.vertices[0].b, behind ? c.lit_behind : c.lit_front, 1e-3f) << where;
            }
        }
    }
}

// Makes a one-texel texture, so any texture coordinate gives the same colour. It is left bound on
// return.
GLuint solid_texture(GLubyte r, GLubyte g, GLubyte b)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const GLubyte pixel[] = {r, g, b, 255};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return name;
}

// Colour of the rendered pixel at an object-space point of the current frame.
struct Rgb {
    int r, g, b;
};
// Projects the point with the matrices current at the time of the call, so the caller must first
// restore the view the picture was drawn with. The point has to land inside the 640 x 480 window.
Rgb pixel_at(const std::vector<uint8_t>& pixels, double x, double y, double z)
{
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble wx, wy, wz;
    gluProject(x, y, z, model, projection, viewport, &wx, &wy, &wz);
    // Window y grows upwards while the picture's rows run from the top down: wy = 240 gives row
    // 239, wy = 0 the last row, 479.
    size_t column = static_cast<size_t>(wx), row = static_cast<size_t>(479 - static_cast<int>(wy));
    const uint8_t* p = &pixels[(row * 640 + column) * 4];
    return {p[0], p[1], p[2]};
}

GLuint red_texture, blue_texture;
// draw_box takes texture names as floats; 0 here means no alt texture.
float box_alt = 0;
bool box_other_side = false;

// Shared by the drawing and the sampling, so that projected points match the picture. The first
// view turns the +x, +y and +z faces towards the eye, the other view the -x, -y and -z faces, so
// two renders cover the whole box.
void box_view()
{
    glLoadIdentity();
    glTranslatef(0, 0, -6);
    if (box_other_side) {
        glRotatef(-30, 1, 0, 0);
        glRotatef(150, 0, 1, 0);
    } else {
        glRotatef(30, 1, 0, 0);
        glRotatef(-30, 0, 1, 0);
    }
}

void draw_tilted_box()
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    box_view();
    draw_box(1.6f, 1.6f, 1.6f, static_cast<float>(red_texture), 1, box_alt, 0);
}

TEST_F(Primitives, BoxShowsAltTextureAroundTheYAxisOnly)
{
    set_test_projection();
    // Without lighting and with a white current colour, the texture's own colour reaches the
    // screen unchanged and can be compared exactly.
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    red_texture = solid_texture(255, 0, 0);
    blue_texture = solid_texture(0, 0, 255);
    for (bool with_alt : {false, true}) {
        box_alt = with_alt ? static_cast<float>(blue_texture) : 0.0f;
        for (bool other_side : {false, true}) {
            box_other_side = other_side;
            std::vector<uint8_t> pixels = offscreen_render(draw_tilted_box);
            // pixel_at reads the current modelview matrix, so the box's view is set again after
            // the render.
            box_view();
            // The box is 1.6 wide, so its face centres lie 0.8 from the origin, on the negative
            // side in the other view.
            const float s = other_side ? -0.8f : 0.8f;
            struct Face {
                const char* name;
                float x, y, z;
                bool around_y;
            };
            const Face faces[] = {{"x face", s, 0, 0, true}, {"y face", 0, s, 0, false}, {"z face", 0, 0, s, true}};
            for (const Face& f : faces) {
                Rgb got = pixel_at(pixels, f.x, f.y, f.z);
                bool blue = with_alt && f.around_y;
                std::string where = std::string(f.name) + (other_side ? " (negative)" : " (positive)") +
                    (with_alt ? ", alt texture" : ", no alt texture");
                EXPECT_EQ(got.r, blue ? 0 : 255) << where;
                EXPECT_EQ(got.b, blue ? 255 : 0) << where;
            }
            // The call leaves a texture bound, and with an alt texture it is that one rather than
            // the main one.
            GLint bound = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            EXPECT_EQ(static_cast<GLuint>(bound), with_alt ? blue_texture : red_texture);
        }
    }
}

// A 2 x 2 texture: top row red (left) and green (right), bottom row blue, blue.
GLuint corner_texture;
bool card_instead_of_quad = false;

void draw_flat_textured()
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(0, 0, -3);
    if (from_behind) glRotatef(180, 0, 1, 0);
    if (card_instead_of_quad) {
        draw_box(2, 2, 0, static_cast<float>(corner_texture), 1, 0, 0);
    } else {
        // The name passes through a signed char, so only names up to 127 arrive unchanged.
        // StateLeftBehind shows what happens to a negative one.
        draw_quad(2, 2, static_cast<signed char>(corner_texture));
    }
}

TEST_F(Primitives, ImageOrientationOnQuadAndCard)
{
    set_test_projection();
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glGenTextures(1, &corner_texture);
    glBindTexture(GL_TEXTURE_2D, corner_texture);
    // Red and green in one row tell left from right, and the blue row tells top from bottom, so
    // three samples are enough to detect a flip or a mirroring.
    const GLubyte texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    // The default minifying filter needs mipmaps. This 2 x 2 texture has level 0 only, so with
    // that filter it would be incomplete and would not be applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // Screen quadrants sampled: upper left, upper right, lower left.
    struct Case {
        const char* what;
        bool card, behind;
        Rgb upper_left, upper_right, lower_left;
    };
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
    // A card puts the first texel row at the bottom, a quad at the top. Seen from behind, a
    // mirrored card would show green at the lower left instead of red.
    const Case cases[] = {
        {"quad: first row along the top", false, false, red, green, blue},
        {"card: first row along the bottom", true, false, blue, blue, red},
        {"card from behind: still unmirrored", true, true, blue, blue, red},
    };
    for (const Case& c : cases) {
        card_instead_of_quad = c.card;
        from_behind = c.behind;
        std::vector<uint8_t> pixels = offscreen_render(draw_flat_textured);
        // The half turn is left out on purpose, even for the view from behind: the spots are
        // quadrants of the screen, and turning them with the card would swap left and right.
        glLoadIdentity();
        glTranslatef(0, 0, -3);
        const Rgb expected[] = {c.upper_left, c.upper_right, c.lower_left};
        const float spots[][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}};
        for (int i = 0; i < 3; ++i) {
            Rgb got = pixel_at(pixels, spots[i][0], spots[i][1], 0);
            EXPECT_EQ(got.r, expected[i].r) << c.what << ", spot " << i;
            EXPECT_EQ(got.g, expected[i].g) << c.what << ", spot " << i;
            EXPECT_EQ(got.b, expected[i].b) << c.what << ", spot " << i;
        }
    }
}

TEST_F(Primitives, StateLeftBehind)
{
    struct Case {
        const char* what;
        void (*draw)();
        GLint bound;
        float s, t;
        float nx, ny, nz;
    };
    // A quad leaves the caller's normal alone, while a box ends on normal (-1, 0, 0) with
    // coordinates (lo, hi). Fractional names are cut, 3.9 to 3 and 6.7 to 6. The prism touches
    // neither the binding nor the coordinates, but leaves its top cap's normal.
    const Case cases[] = {
        {"quad", [] { draw_quad(1, 2, 5); }, 5, 0, 1, 0.6f, 0, 0.8f},
        {"quad, name sign-extended", [] { draw_quad(1, 2, static_cast<signed char>(-1)); }, -1, 0, 1, 0.6f, 0, 0.8f},
        {"card", [] { draw_box(1, 2, 0, 3, 1, 0, 0); }, 3, 0, 1, -1, 0, 0},
        {"box, fractional name, lo and hi", [] { draw_box(1, 2, 3, 3.9f, 0.5f, 0, 0.25f); }, 3, 0.25f, 0.5f, -1, 0, 0},
        {"box with alt texture", [] { draw_box(1, 2, 3, 3, 1, 6.7f, 0.25f); }, 6, 0.25f, 1, -1, 0, 0},
        {"letterbox bar", [] { draw_box(0.15f, 1, 0, 0, 0, 0, 0); }, 0, 0, 0, -1, 0, 0},
        {"prism", [] { draw_prism(); }, 77, 0.3f, 0.7f, 0, 1, 0},
    };
    set_test_projection();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    for (const Case& c : cases) {
        glLoadIdentity();
        glTranslatef(0, 0, -5);
        // The starting values differ from what the box and prism set themselves, so a value left
        // alone can be told from one that was overwritten.
        glBindTexture(GL_TEXTURE_2D, 77);
        glTexCoord2f(0.3f, 0.7f);
        glNormal3f(0.6f, 0, 0.8f);
        glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
        GLfloat model_before[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, model_before);
        c.draw();
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, c.bound) << c.what;
        GLfloat coord[4], normal[3], colour[4], model_after[16];
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, coord);
        glGetFloatv(GL_CURRENT_NORMAL, normal);
        glGetFloatv(GL_CURRENT_COLOR, colour);
        glGetFloatv(GL_MODELVIEW_MATRIX, model_after);
        EXPECT_FLOAT_EQ(coord[0], c.s) << c.what;
        EXPECT_FLOAT_EQ(coord[1], c.t) << c.what;
        EXPECT_FLOAT_EQ(normal[0], c.nx) << c.what;
        EXPECT_FLOAT_EQ(normal[1], c.ny) << c.what;
        EXPECT_FLOAT_EQ(normal[2], c.nz) << c.what;
        EXPECT_FLOAT_EQ(colour[0], 0.1f) << c.what;
        EXPECT_FLOAT_EQ(colour[3], 0.4f) << c.what;
        // Compared exactly: restoring a saved matrix gives back the same bits, whereas undoing a
        // transform with its inverse could leave rounding errors.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(model_after[i], model_before[i]) << c.what;
        GLint mode = 0, shade = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glGetIntegerv(GL_SHADE_MODEL, &shade);
        EXPECT_EQ(mode, GL_MODELVIEW) << c.what;
        EXPECT_EQ(shade, GL_SMOOTH) << c.what;
        // This test does not enable culling itself, so the check also relies on the setup or the
        // draw call having turned it on.
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D) && glIsEnabled(GL_LIGHTING) && glIsEnabled(GL_CULL_FACE)) << c.what;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.what;
    }
}

// An orthographic view in which window coordinates map back to object space:
// x, y in [-10, 10] across the window, window depth 0..1 for z from 10 to -10.
void set_invertible_ortho()
{
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The prism reaches about 5.4 from the axis, well inside this volume. Clipping would add
    // vertices and break the check for three per triangle.
    glOrtho(-10, 10, -10, 10, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
struct Point {
    double x, y, z;
};
// Undoes the viewport and projection of set_invertible_ortho, and holds only while that view and
// an identity modelview are in force. Window x = 480 gives 5; depth 0 gives z = 10 and depth 1
// gives z = -10.
Point object_point(const FeedbackVertex& v)
{
    return {v.x / 640.0 * 20.0 - 10.0, v.y / 480.0 * 20.0 - 10.0, -(2.0 * v.z - 1.0) * 10.0};
}

// Builds the expected list in drawing order, 6 bottom, 12 side and 6 top triangles, then compares
// it with the feedback one by one. Reordering the prism's triangles fails this test even if the
// picture stays the same.
TEST_F(Primitives, PrismTrianglesCornersWindingAndNormals)
{
    // Corners and smooth normals as the prism is documented, six digits.
    const double corner_x[6] = {5.38526, 2.69268, -2.69248, -5.38506, -2.69248, 2.69268};
    const double corner_z[6] = {-0.0001, -4.66379, -4.66379, -9.95292e-05, 4.66359, 4.66359};
    // Bottom normals lean about 10.9 degrees from their corner's direction towards the next
    // corner, top normals as far towards the previous one. This fits an average over the side
    // triangles at a corner: a bottom corner has two on the side after it and one on the side
    // before, a top corner the reverse.
    const double bottom_normal[6][2] = {{0.981981, -0.188982}, {0.327327, -0.944911}, {-0.654654, -0.755929},
                                        {-0.981981, 0.188982}, {-0.327327, 0.944911}, {0.654654, 0.755929}};
    const double top_normal[6][2] = {{0.981981, 0.188982},   {0.654654, -0.755929}, {-0.327327, -0.944911},
                                     {-0.981981, -0.188982}, {-0.654654, 0.755929}, {0.327327, 0.944911}};
    // Expected vertices: corner index (6 = centre), bottom or top, and the normal.
    struct Vertex {
        int corner;
        bool top;
        double nx, ny, nz;
    };
    std::vector<std::array<Vertex, 3>> expected;
    for (int k = 0; k < 6; ++k) {
        // The next corner comes before corner k here, the reverse of the top cap, so that the
        // bottom cap is counter-clockwise when seen from below.
        expected.push_back({{{6, false, 0, -1, 0}, {(k + 1) % 6, false, 0, -1, 0}, {k, false, 0, -1, 0}}});
    }
    auto side = [&](int k, bool top) {
        const double* n = top ? top_normal[k] : bottom_normal[k];
        return Vertex{k, top, n[0], 0, n[1]};
    };
    for (int k = 0; k < 6; ++k) {
        int next = (k + 1) % 6;
        // Each side is cut along the diagonal from its bottom corner k to the next top corner;
        // both triangles share that edge.
        expected.push_back({{side(k, false), side(next, true), side(k, true)}});
        expected.push_back({{side(k, false), side(next, false), side(next, true)}});
    }
    for (int k = 0; k < 6; ++k) {
        expected.push_back({{{6, true, 0, 1, 0}, {k, true, 0, 1, 0}, {(k + 1) % 6, true, 0, 1, 0}}});
    }

    set_invertible_ortho();
    glDisable(GL_CULL_FACE);  // every triangle reported, in the order issued
    glShadeModel(GL_SMOOTH);
    light_normals_as_colour(false);
    std::vector<FeedbackPrimitive> positive = offscreen_feedback(draw_prism);
    // Lighting clamps negative values to 0, so one pass sees only half of each normal. The second
    // pass with reversed lights supplies the rest, and the difference has the sign: for -0.654654
    // the passes give 0 and 0.654654.
    light_normals_as_colour(true);
    std::vector<FeedbackPrimitive> negative = offscreen_feedback(draw_prism);
    ASSERT_EQ(positive.size(), 24u);
    ASSERT_EQ(negative.size(), 24u);
    for (size_t i = 0; i < 24; ++i) {
        ASSERT_EQ(positive[i].token, GL_POLYGON_TOKEN);
        ASSERT_EQ(positive[i].vertices.size(), 3u) << "triangle " << i;
        // Feedback may start a polygon at another vertex; the cyclic order,
        // and with it the winding, is kept. Line up on the first vertex.
        auto corner_point = [&](const Vertex& e) {
            return Point{e.corner == 6 ? 0.0001 : corner_x[e.corner], e.top ? 1.0001 : 0.0001,
                         e.corner == 6 ? -0.0001 : corner_z[e.corner]};
        };
        size_t shift = 0;
        for (size_t r = 0; r < 3; ++r) {
            Point q = object_point(positive[i].vertices[r]), e = corner_point(expected[i][0]);
            // If no vertex matches, shift stays 0 and the position checks below report the
            // mismatch.
            if (std::fabs(q.x - e.x) + std::fabs(q.y - e.y) + std::fabs(q.z - e.z) < 1e-3) shift = r;
        }
        Point p[3];
        for (int j = 0; j < 3; ++j) {
            const Vertex& e = expected[i][static_cast<size_t>(j)];
            // With shift 2, expected vertices 0, 1, 2 are compared with reported vertices 2, 0, 1.
            const size_t at = (static_cast<size_t>(j) + shift) % 3;
            p[j] = object_point(positive[i].vertices[at]);
            const Point ep = corner_point(e);
            std::string where = "triangle " + std::to_string(i) + " vertex " + std::to_string(j);
            EXPECT_NEAR(p[j].x, ep.x, 2e-4) << where;
            EXPECT_NEAR(p[j].y, ep.y, 2e-4) << where;
            EXPECT_NEAR(p[j].z, ep.z, 2e-4) << where;
            const FeedbackVertex& plus = positive[i].vertices[at];
            // Uses the same index as the first pass, which relies on both passes reporting a
            // triangle from the same starting vertex.
            const FeedbackVertex& minus = negative[i].vertices[at];
            EXPECT_NEAR(plus.r - minus.r, e.nx, 2e-5) << where;
            EXPECT_NEAR(plus.g - minus.g, e.ny, 2e-5) << where;
            EXPECT_NEAR(plus.b - minus.b, e.nz, 2e-5) << where;
        }
        // Counter-clockwise seen from outside: the geometric normal points away
        // from the axis (sides), down (bottom cap) or up (top cap).
        double ux = p[1].x - p[0].x, uy = p[1].y - p[0].y, uz = p[1].z - p[0].z;
        double vx = p[2].x - p[0].x, vy = p[2].y - p[0].y, vz = p[2].z - p[0].z;
        // Cross product of two edges; its direction follows from the vertex order alone, so it
        // tests the winding independently of the normals the prism sends.
        double gx = uy * vz - uz * vy, gy = uz * vx - ux * vz, gz = ux * vy - uy * vx;
        // The prism's axis is at x = 0.0001, z = -0.0001, so cx and cz measure the triangle's
        // centre from the axis and point outwards for a side.
        double cx = (p[0].x + p[1].x + p[2].x) / 3 - 0.0001;
        double cz = (p[0].z + p[1].z + p[2].z) / 3 + 0.0001;
        if (i < 6) {
            EXPECT_LT(gy, 0) << "bottom triangle " << i;
        } else if (i < 18) {
            EXPECT_GT(gx * cx + gz * cz, 0) << "side triangle " << i;
        } else {
            EXPECT_GT(gy, 0) << "top triangle " << i;
        }
    }
}

}  // namespace
