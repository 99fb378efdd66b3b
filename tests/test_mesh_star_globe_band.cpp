// test_mesh_star_globe_band.cpp: the star, globe and band meshes as generated
// at start-up: sizes, bounding boxes, the first triangles, outward winding,
// the normal that decides each flat shade, and the shapes that show on screen
// (the star's five separate outlines, the band's eight arcs and slots, the
// globe's two unequal spikes).
//
// Outward winding is checked against the solid itself: a point just off each
// triangle along its winding normal must be outside the mesh, a point just
// behind it inside, with inside decided by counting ray crossings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "geometry/mesh.h"

namespace {

struct Vec {
    double x, y, z;
};

Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(Vec a) { return std::sqrt(dot(a, a)); }
Vec unit(Vec a) { return (1.0 / length(a)) * a; }

Vec position(const MeshVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }
Vec normal(const MeshVertex& v) { return {v.normal[0], v.normal[1], v.normal[2]}; }

Vec face_normal_of(const MeshTriangle& t)
{
    Vec a = position(t.v[0]), b = position(t.v[1]), c = position(t.v[2]);
    return unit(cross(b - a, c - a));
}

Vec centroid(const MeshTriangle& t) { return (1.0 / 3.0) * (position(t.v[0]) + position(t.v[1]) + position(t.v[2])); }

bool same_point(Vec a, Vec b)
{
    return std::fabs(a.x - b.x) < 1e-5 && std::fabs(a.y - b.y) < 1e-5 && std::fabs(a.z - b.z) < 1e-5;
}

bool contains(const MeshTriangle& t, Vec p)
{
    for (const MeshVertex& v : t.v)
        if (same_point(position(v), p)) return true;
    return false;
}

// A value printed to six significant digits: within half a unit of the sixth
// digit (plus float rounding), or within `floor` when the printed value is 0.
bool six_digits(double actual, double printed, double floor = 1e-6)
{
    double tolerance = std::fmax(5.0e-6 * std::fabs(printed) + 1e-12, floor);
    return std::fabs(actual - printed) <= tolerance;
}

// Normals and texture coordinates are unit-scale: one unit of the sixth decimal.
bool unit_scale(double actual, double printed) { return std::fabs(actual - printed) <= 1.0e-6; }

// Ray crossings from p along a fixed direction that meets no edge by chance.
bool inside(const Mesh& mesh, Vec p)
{
    const Vec direction = unit({0.3141592, 0.2718281, 0.9115364});
    int crossings = 0;
    for (int i = 0; i < mesh.count; ++i) {
        const MeshTriangle& t = mesh.triangles[i];
        Vec a = position(t.v[0]), e1 = position(t.v[1]) - a, e2 = position(t.v[2]) - a;
        Vec h = cross(direction, e2);
        double det = dot(e1, h);
        if (std::fabs(det) < 1e-12) continue;
        Vec s = p - a;
        double u = dot(s, h) / det;
        if (u < 0.0 || u > 1.0) continue;
        Vec q = cross(s, e1);
        double v = dot(direction, q) / det;
        if (v < 0.0 || u + v > 1.0) continue;
        if (dot(e2, q) / det > 0.0) ++crossings;
    }
    return crossings % 2 == 1;
}

std::vector<Vec> distinct_positions(const Mesh& mesh)
{
    std::vector<Vec> points;
    for (int i = 0; i < mesh.count; ++i)
        for (const MeshVertex& v : mesh.triangles[i].v) {
            bool seen = false;
            for (Vec p : points) seen = seen || same_point(p, position(v));
            if (!seen) points.push_back(position(v));
        }
    return points;
}

// Normalised sum of the face normals of the triangles (among those `member`
// accepts) that hold p, computed here from the positions alone.
template <class Member> Vec sum_rule(const Mesh& mesh, Vec p, Member member)
{
    Vec sum = {0, 0, 0};
    for (int i = 0; i < mesh.count; ++i)
        if (member(i) && contains(mesh.triangles[i], p)) sum = sum + face_normal_of(mesh.triangles[i]);
    return unit(sum);
}

class MeshTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { build_meshes(); }
};

struct MeshFacts {
    const char* name;
    Mesh (*get)();
    GLenum mode;
    int triangles;
    int positions;
    double low[3];
    double high[3];
    double box_floor;  // absolute tolerance of the box for printed values near 0
};

// The star's stored bottom z scatters by about 1e-7 beyond the level bottom at
// the arm tips; its box is checked to 2e-7 there.
const MeshFacts mesh_facts[] = {
    {"star", star_mesh, GL_POLYGON, 144, 82, {-12.9999, -12.9999, -0.000100897}, {13.0001, 13.0001, 0.999901}, 2e-7},
    {"globe", globe_mesh, GL_TRIANGLES, 360, 182, {-4.9999, -9.9999, -5.0001}, {5.0001, 10.2704, 4.9999}, 1e-6},
    {"band", band_mesh, GL_TRIANGLES, 224, 128, {-9.84808, -2, -9.91503}, {9.84808, 2, 9.91503}, 1e-6},
};

TEST_F(MeshTest, SizesModesAndBoundingBoxes)
{
    for (const MeshFacts& facts : mesh_facts) {
        SCOPED_TRACE(facts.name);
        Mesh mesh = facts.get();
        EXPECT_EQ(mesh.count, facts.triangles);
        EXPECT_EQ(mesh.mode, facts.mode);
        ASSERT_NE(mesh.triangles, nullptr);
        EXPECT_EQ(static_cast<int>(distinct_positions(mesh).size()), facts.positions);
        double low[3] = {1e9, 1e9, 1e9}, high[3] = {-1e9, -1e9, -1e9};
        for (int i = 0; i < mesh.count; ++i)
            for (const MeshVertex& v : mesh.triangles[i].v)
                for (int axis = 0; axis < 3; ++axis) {
                    low[axis] = std::fmin(low[axis], v.position[axis]);
                    high[axis] = std::fmax(high[axis], v.position[axis]);
                }
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_PRED3(six_digits, low[axis], facts.low[axis], facts.box_floor) << "axis " << axis;
            EXPECT_PRED3(six_digits, high[axis], facts.high[axis], facts.box_floor) << "axis " << axis;
        }
    }
}

struct PrintedVertex {
    double position[3];
    double normal[3];
    double texcoord[2];
};

struct PrintedTriangle {
    const char* name;
    Mesh (*get)();
    int index;
    PrintedVertex v[3];
};

const PrintedTriangle printed_triangles[] = {
    {"star",
     star_mesh,
     0,
     {{{0.0001, 0.0001, -0.0001}, {0, 0, -1}, {0.5, 0.5}},
      {{4.30126, 4.30126, -0.000100256}, {0, 0, -1}, {0.334736, 0.665264}},
      {{6.08286, 0.0001, -0.0001}, {0, 0, -1}, {0.266281, 0.5}}}},
    {"star",
     star_mesh,
     1,
     {{{0.0001, 0.0001, -0.0001}, {0, 0, -1}, {0.5, 0.5}},
      {{0.0001, 6.08286, -0.000100363}, {0, 0, -1}, {0.5, 0.733719}},
      {{4.30126, 4.30126, -0.000100256}, {0, 0, -1}, {0.334736, 0.665264}}}},
    {"globe",
     globe_mesh,
     0,
     {{{0.0001, 10.2704, -0.0001}, {-0.120047, 0.641177, -0.757945}, {0.5, 0.999501}},
      {{0.0001, 8.02568, -1.54518}, {-0.0301077, 0.428682, -0.902954}, {0.5, 0.888872}},
      {{-0.477358, 8.02568, -1.46956}, {-0.307662, 0.428682, -0.849456}, {0.547698, 0.888872}}}},
    {"globe",
     globe_mesh,
     1,
     {{{0.0001, 10.2704, -0.0001}, {-0.348389, 0.641177, -0.683752}, {0.5, 0.999501}},
      {{-0.477358, 8.02568, -1.46956}, {-0.307662, 0.428682, -0.849456}, {0.547698, 0.888872}},
      {{-0.908078, 8.02568, -1.2501}, {-0.5551, 0.428682, -0.712808}, {0.590727, 0.888872}}}},
    {"band",
     band_mesh,
     0,
     {{{3.4202, 2, -9.39693}, {0.286295, 0, -0.958142}, {0.326525, 0.999501}},
      {{3.4202, -2, -9.39693}, {0.396567, 0, -0.918006}, {0.326525, 0.000499517}},
      {{0.518116, -2, -9.90864}, {0.173648, 0, -0.984808}, {0.473721, 0.000499517}}}},
    {"band",
     band_mesh,
     1,
     {{{0.518116, -2, -9.90864}, {0.173648, 0, -0.984808}, {0.473721, 0.000499517}},
      {{0.518116, 2, -9.90864}, {0.173648, 0, -0.984808}, {0.473721, 0.999501}},
      {{3.4202, 2, -9.39693}, {0.286295, 0, -0.958142}, {0.326525, 0.999501}}}},
};

TEST_F(MeshTest, FirstTrianglesAsPrinted)
{
    for (const PrintedTriangle& printed : printed_triangles) {
        SCOPED_TRACE(std::string(printed.name) + " triangle " + std::to_string(printed.index));
        Mesh mesh = printed.get();
        ASSERT_GT(mesh.count, printed.index);
        const MeshTriangle& t = mesh.triangles[printed.index];
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE("vertex " + std::to_string(k));
            const MeshVertex& v = t.v[k];
            const PrintedVertex& p = printed.v[k];
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_PRED3(six_digits, v.position[axis], p.position[axis], 1e-9) << "position " << axis;
                EXPECT_PRED2(unit_scale, v.normal[axis], p.normal[axis]) << "normal " << axis;
            }
            for (int axis = 0; axis < 2; ++axis)
                EXPECT_PRED2(unit_scale, v.texcoord[axis], p.texcoord[axis]) << "texcoord " << axis;
        }
    }
}

// Every triangle is counter-clockwise seen from outside: its winding normal
// points out of the solid. The vertex normals lean the same way, and every
// texture coordinate lies inside the projection's range.
TEST_F(MeshTest, WoundCounterClockwiseFromOutside)
{
    for (const MeshFacts& facts : mesh_facts) {
        Mesh mesh = facts.get();
        for (int i = 0; i < mesh.count; ++i) {
            SCOPED_TRACE(std::string(facts.name) + " triangle " + std::to_string(i));
            const MeshTriangle& t = mesh.triangles[i];
            Vec n = face_normal_of(t), c = centroid(t);
            EXPECT_FALSE(inside(mesh, c + 1e-3 * n));
            EXPECT_TRUE(inside(mesh, c - 1e-3 * n));
            for (const MeshVertex& v : t.v) {
                EXPECT_NEAR(length(normal(v)), 1.0, 1e-5);
                EXPECT_GT(dot(normal(v), n), 0.5);
                EXPECT_GE(v.texcoord[0], 0.0005 - 1e-6);
                EXPECT_LE(v.texcoord[0], 0.9995 + 1e-6);
                EXPECT_GE(v.texcoord[1], 0.0005 - 1e-6);
                EXPECT_LE(v.texcoord[1], 0.9995 + 1e-6);
            }
        }
    }
}

// --- star -----------------------------------------------------------------

const Vec star_centre = {0.0001, 0.0001, 0};

// The five prisms in list order: centre plate, arms +x, -y, -x, +y, with the
// centre, circumradius, corner count, first triangle and the direction of
// corner 0 from the star's centre.
struct StarPrism {
    double cx, cy, radius;
    int corners, first;
};
const StarPrism star_prisms[5] = {
    {0.0001, 0.0001, std::sqrt(37.0), 8, 0},
    {10.0001, 0.0001, 3, 7, 32},
    {0.0001, -9.9999, 3, 7, 60},
    {-9.9999, 0.0001, 3, 7, 88},
    {0.0001, 10.0001, 3, 7, 116},
};

TEST_F(MeshTest, StarIsFiveSeparatePrismsInOrder)
{
    Mesh mesh = star_mesh();
    ASSERT_EQ(mesh.count, 144);
    for (int p = 0; p < 5; ++p) {
        const StarPrism& prism = star_prisms[p];
        int end = p == 0 ? 32 : prism.first + 28;
        for (int i = prism.first; i < end; ++i) {
            // Every corner of the triangle belongs to this prism: the centre or
            // a corner on its circumcircle, at the bottom or the top.
            for (const MeshVertex& v : mesh.triangles[i].v) {
                double r = std::hypot(v.position[0] - prism.cx, v.position[1] - prism.cy);
                EXPECT_TRUE(r < 1e-4 || std::fabs(r - prism.radius) < 1e-4)
                    << "prism " << p << " triangle " << i << " radius " << r;
                EXPECT_TRUE(std::fabs(v.position[2] + 0.0001) < 1e-6 || std::fabs(v.position[2] - 0.9999) < 1e-6);
            }
        }
        // Corner 0 of each arm is its outer tip, 13 from the star's centre;
        // corner 0 of the plate lies on +x.
        const MeshVertex& corner0 = mesh.triangles[prism.first].v[2];
        double reach = std::hypot(corner0.position[0] - star_centre.x, corner0.position[1] - star_centre.y);
        EXPECT_NEAR(reach, p == 0 ? std::sqrt(37.0) : 13.0, 1e-4) << "prism " << p;
    }
    // The gaps between the plate and the arms: the arm's inner edge stands at
    // 7.29709 from the centre, the plate reaches 6.08276.
    const MeshTriangle& arm_x_bottom = mesh.triangles[32 + 3];  // fan triangle on corners 3, 4
    EXPECT_NEAR(arm_x_bottom.v[1].position[0], 7.29719, 1e-5);
    EXPECT_NEAR(arm_x_bottom.v[2].position[0], 7.29719, 1e-5);
}

// Under GL_POLYGON the first vertex decides: it carries the face normal on
// every triangle; caps are exactly (0, 0, ±1), and the plate's walls face
// 22.5° + 45°·k.
TEST_F(MeshTest, StarIsLitWithFaceNormals)
{
    Mesh mesh = star_mesh();
    for (int i = 0; i < mesh.count; ++i) {
        const MeshTriangle& t = mesh.triangles[i];
        Vec first = normal(t.v[0]), face = face_normal_of(t);
        EXPECT_LT(length(first - face), 1e-5) << "triangle " << i;
    }
    for (int k = 0; k < 8; ++k) {
        const MeshTriangle& bottom = mesh.triangles[k];
        const MeshTriangle& wall = mesh.triangles[8 + 2 * k];
        const MeshTriangle& top = mesh.triangles[24 + k];
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(bottom.v[j].normal[2], -1.0f);
            EXPECT_EQ(top.v[j].normal[2], 1.0f);
        }
        double a = (22.5 + 45.0 * k) * M_PI / 180.0;
        EXPECT_NEAR(wall.v[0].normal[0], std::cos(a), 1e-6) << "wall " << k;
        EXPECT_NEAR(wall.v[0].normal[1], std::sin(a), 1e-6) << "wall " << k;
    }
    // The top corner of the plate's first wall blends that wall twice with
    // the one before it once.
    const MeshVertex& top_corner0 = mesh.triangles[8].v[2];
    EXPECT_NEAR(top_corner0.normal[0], 0.990602, 1e-6);
    EXPECT_NEAR(top_corner0.normal[1], -0.136774, 1e-6);
    EXPECT_NEAR(top_corner0.normal[2], 0.0, 1e-6);
}

// --- globe ----------------------------------------------------------------

bool on_globe_axis(Vec p) { return std::hypot(p.x - 0.0001, p.z + 0.0001) < 1e-4; }

TEST_F(MeshTest, GlobeRingsAndSpikes)
{
    struct Ring {
        double radius, y;
    };
    const Ring rings[11] = {{0, 10.2704},        {1.54508, 8.02568},  {2.93893, 4.04518},  {4.04508, 2.93903},
                            {4.75528, 1.54518},  {5, 0.0001},         {4.75528, -1.54499}, {4.04508, -2.93883},
                            {2.93893, -4.04499}, {1.54508, -7.75518}, {0, -9.9999}};
    Mesh mesh = globe_mesh();
    std::vector<Vec> points = distinct_positions(mesh);
    int found[11] = {};
    for (Vec p : points) {
        double r = std::hypot(p.x - 0.0001, p.z + 0.0001);
        bool matched = false;
        for (int k = 0; k < 11; ++k)
            if (std::fabs(r - rings[k].radius) < 1e-5 && six_digits(p.y, rings[k].y, 1e-6)) {
                ++found[k];
                matched = true;
            }
        EXPECT_TRUE(matched) << "stray corner at radius " << r << " height " << p.y;
    }
    for (int k = 0; k < 11; ++k) EXPECT_EQ(found[k], k == 0 || k == 10 ? 1 : 20) << "ring " << k;
    // Both spikes stand 2.24472 beyond their ring, which makes the globe
    // reach further up than down.
    EXPECT_NEAR(rings[0].y - rings[1].y, 2.24472, 2e-5);
    EXPECT_NEAR(rings[9].y - rings[10].y, 2.24472, 2e-5);
}

// Under GL_TRIANGLES the third vertex decides: on the globe it is always a
// ring corner, carrying the sum of the face normals around that corner (five
// or six triangles), which is never the triangle's own face normal.
TEST_F(MeshTest, GlobeIsLitWithSmoothedRingNormals)
{
    Mesh mesh = globe_mesh();
    auto everything = [](int) { return true; };
    for (int i = 0; i < mesh.count; ++i) {
        const MeshTriangle& t = mesh.triangles[i];
        SCOPED_TRACE("triangle " + std::to_string(i));
        EXPECT_FALSE(on_globe_axis(position(t.v[2])));
        for (const MeshVertex& v : t.v) {
            Vec p = position(v);
            if (on_globe_axis(p)) continue;
            int around = 0;
            for (int j = 0; j < mesh.count; ++j) around += contains(mesh.triangles[j], p) ? 1 : 0;
            bool end_ring = std::fabs(std::fabs(p.y) - 8) < 0.3;
            EXPECT_EQ(around, end_ring ? 5 : 6);
            EXPECT_LT(length(normal(v) - sum_rule(mesh, p, everything)), 2e-6);
        }
        EXPECT_GT(length(normal(t.v[2]) - face_normal_of(t)), 1e-3);
    }
    // Pole normals: horizontal 0.767393 along the triangle's middle longitude,
    // vertical ±0.641177.
    for (int k = 0; k < 20; ++k) {
        double a = (18.0 * k + 9.0) * M_PI / 180.0;
        const MeshVertex& north = mesh.triangles[k].v[0];
        const MeshVertex& south = mesh.triangles[340 + k].v[0];
        ASSERT_TRUE(on_globe_axis(position(north)) && on_globe_axis(position(south)));
        EXPECT_NEAR(north.normal[0], -0.767393 * std::sin(a), 1e-6);
        EXPECT_NEAR(north.normal[1], 0.641177, 1e-6);
        EXPECT_NEAR(north.normal[2], -0.767393 * std::cos(a), 1e-6);
        EXPECT_NEAR(south.normal[0], -0.767393 * std::sin(a), 1e-6);
        EXPECT_NEAR(south.normal[1], -0.641177, 1e-6);
        EXPECT_NEAR(south.normal[2], -0.767393 * std::cos(a), 1e-6);
    }
}

// --- band -----------------------------------------------------------------

// Horizontal distance from the y axis.
double band_radius(Vec p) { return std::hypot(p.x, p.z); }

enum BandSurface { outer_wall, inner_wall, flat_face };

// Walls are the triangles with all three corners on one 18-gon; top, bottom
// and slot faces are the rest.
BandSurface band_surface(const MeshTriangle& t)
{
    bool all_outer = true, all_inner = true;
    for (const MeshVertex& v : t.v) {
        double r = band_radius(position(v));
        all_outer = all_outer && r > 9.8;
        all_inner = all_inner && r < 8.61;
    }
    if (std::fabs(face_normal_of(t).y) > 0.5) return flat_face;
    return all_outer ? outer_wall : all_inner ? inner_wall : flat_face;
}

TEST_F(MeshTest, BandSurfacesAndShadingNormals)
{
    Mesh mesh = band_mesh();
    int counts[3] = {};
    int tops = 0, bottoms = 0;
    for (int i = 0; i < mesh.count; ++i) {
        const MeshTriangle& t = mesh.triangles[i];
        SCOPED_TRACE("triangle " + std::to_string(i));
        BandSurface surface = band_surface(t);
        ++counts[surface];
        Vec face = face_normal_of(t);
        if (surface == flat_face) {
            tops += face.y > 0.99 ? 1 : 0;
            bottoms += face.y < -0.99 ? 1 : 0;
            for (const MeshVertex& v : t.v) EXPECT_LT(length(normal(v) - face), 1e-5);
            continue;
        }
        // Wall: every vertex carries the sum rule over this wall's triangles
        // (arcs share no corner, so the wall of the whole band will do); the
        // third vertex decides the shade.
        auto same_wall = [&](int j) { return band_surface(mesh.triangles[j]) == surface; };
        for (const MeshVertex& v : t.v) EXPECT_LT(length(normal(v) - sum_rule(mesh, position(v), same_wall)), 2e-6);
        Vec out = unit({centroid(t).x, 0, centroid(t).z});
        EXPECT_GT(dot(normal(t.v[2]), surface == outer_wall ? out : -1.0 * out), 0.9);
    }
    EXPECT_EQ(counts[outer_wall], 48);
    EXPECT_EQ(counts[inner_wall], 48);
    EXPECT_EQ(tops, 48);
    EXPECT_EQ(bottoms, 48);
    EXPECT_EQ(counts[flat_face] - tops - bottoms, 32);
}

// Each slot face lies on one edge of one of the four slots, and faces into
// it; the slots are 1 wide.
TEST_F(MeshTest, BandSlotFacesLieOnTheSlotPlanes)
{
    struct SlotPlane {
        double dx, dz, lower;
    };
    const double s40 = std::sin(40.0 * M_PI / 180.0), c40 = std::cos(40.0 * M_PI / 180.0);
    const SlotPlane slots[4] = {{1, 0, -0.481884}, {0, 1, -0.517525}, {s40, c40, -0.50178}, {-s40, c40, -0.52507}};
    Mesh mesh = band_mesh();
    int on_slot[4] = {};
    for (int i = 0; i < mesh.count; ++i) {
        const MeshTriangle& t = mesh.triangles[i];
        Vec face = face_normal_of(t);
        if (band_surface(t) != flat_face || std::fabs(face.y) > 0.5) continue;
        bool placed = false;
        for (int s = 0; s < 4; ++s) {
            const SlotPlane& slot = slots[s];
            for (double edge : {slot.lower, slot.lower + 1.0}) {
                bool all_on = true;
                for (const MeshVertex& v : t.v)
                    all_on = all_on && std::fabs(v.position[0] * slot.dx + v.position[2] * slot.dz - edge) < 2e-6;
                if (!all_on) continue;
                placed = true;
                ++on_slot[s];
                // Facing into the slot: toward the other edge.
                double toward = (edge == slot.lower) ? 1.0 : -1.0;
                EXPECT_NEAR(face.x * slot.dx + face.z * slot.dz, toward, 1e-5) << "triangle " << i;
            }
        }
        EXPECT_TRUE(placed) << "triangle " << i;
    }
    for (int s = 0; s < 4; ++s) EXPECT_EQ(on_slot[s], 8) << "slot " << s;
}

// Walking round the band halfway between its walls: the material is cut at
// exactly the eight slot angles, each gap about 1 wide.
TEST_F(MeshTest, BandShowsEightArcsWithGapsAtTheSlots)
{
    Mesh mesh = band_mesh();
    const double r = 9.2, step = 0.1;
    const int samples = 3600;
    std::vector<bool> solid(samples);
    for (int k = 0; k < samples; ++k) {
        double a = (k * step + 0.05) * M_PI / 180.0;
        solid[k] = inside(mesh, {r * std::sin(a), 0.3, -r * std::cos(a)});
    }
    ASSERT_TRUE(solid[100]);  // 10°: material
    // Gaps as (start, end) angles, walking from 10° once round.
    std::vector<std::pair<double, double>> gaps;
    for (int j = 0; j < samples; ++j) {
        int k = (j + 100) % samples, prev = (k + samples - 1) % samples;
        if (!solid[k] && solid[prev]) gaps.push_back({k * step, k * step});
        if (solid[k] && !solid[prev]) gaps.back().second = k * step;
    }
    const double expected[8] = {50, 90, 130, 180, 230, 270, 310, 360};
    ASSERT_EQ(gaps.size(), 8u);
    for (int g = 0; g < 8; ++g) {
        double start = gaps[g].first, end = gaps[g].second;
        if (end < start) end += 360.0;
        double middle = 0.5 * (start + end), width = (end - start) * M_PI / 180.0 * r;
        EXPECT_NEAR(middle, expected[g], 0.6) << "gap " << g;
        EXPECT_NEAR(width, 1.0, 0.05) << "gap " << g;
    }
}

}  // namespace
