// The ring and wheel meshes and the rules they are built with: counts, corners,
// bounding boxes and the first triangles as modelled; closed solids wound
// outward; the normals that decide the flat shade (the ring's turned groove
// floor); texture coordinates from the box projection; and the shapes that
// show in the picture (annulus, groove and lips, the plates' hole contour);
// and the replay through OpenGL, one begin/end pair per triangle.
#include "geometry/mesh.h"
#include "geometry/mesh_rules.h"
#include "gl_trace.h"
#include "platform/offscreen/offscreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

const double pi = 3.14159265358979323846;

// Documented values of the ring's cuts and the wheel's plate shift.
const double ring_a = -0.966912, ring_b = -0.733026, ring_c = 0.813935, ring_d = 1.03309;
const double wheel_shift = 0.0857763;

// Six significant digits: relative 5e-6, or 1e-6 near zero.
bool near6(double got, double want) { return std::fabs(got - want) <= std::max(5e-6 * std::fabs(want), 1e-6); }

struct Vec {
    double x, y, z;
};
Vec pos(const MeshVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }
Vec nrm(const MeshVertex& v) { return {v.normal[0], v.normal[1], v.normal[2]}; }
Vec sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec unit(Vec a)
{
    double l = std::sqrt(dot(a, a));
    return {a.x / l, a.y / l, a.z / l};
}
bool same(Vec a, Vec b)
{
    return std::fabs(a.x - b.x) < 1e-5 && std::fabs(a.y - b.y) < 1e-5 && std::fabs(a.z - b.z) < 1e-5;
}

// Face normal from the winding, computed here in double.
Vec winding_normal(const MeshTriangle& t)
{
    return unit(cross(sub(pos(t.v[1]), pos(t.v[0])), sub(pos(t.v[2]), pos(t.v[0]))));
}

std::vector<Vec> distinct_positions(const Mesh& mesh)
{
    std::vector<Vec> found;
    for (int i = 0; i < mesh.count; ++i)
        for (const MeshVertex& v : mesh.triangles[i].v)
            if (std::none_of(found.begin(), found.end(), [&](Vec p) { return same(p, pos(v)); }))
                found.push_back(pos(v));
    return found;
}

class Meshes : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { build_meshes(); }
};

// ---------------------------------------------------------------- the rules

TEST(MeshRules, FaceNormalFollowsTheWinding)
{
    const float o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 2, 0}, z[3] = {0, 0, 3};
    struct Case {
        const float *a, *b, *c;
        float n[3];
    } cases[] = {
        {o, x, y, {0, 0, 1}},
        {o, y, x, {0, 0, -1}},
        {o, y, z, {1, 0, 0}},
        {o, z, x, {0, 1, 0}},
        {x, y, z, {0.857143f, 0.428571f, 0.285714f}},
    };
    for (const Case& c : cases) {
        MeshTriangle t = flat_triangle(c.a, c.b, c.c);
        for (const MeshVertex& v : t.v)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(v.normal[k], c.n[k], 1e-6);
    }
}

TEST(MeshRules, SumRuleCountsEachTriangleOnceWithinItsGroup)
{
    // A quad in the plane z = 0 (two triangles) folded at x = 1 into a quad
    // rising at 45 degrees (two triangles), the same fold repeated in group 1,
    // and a lone triangle in no group.
    const float p00[3] = {0, 0, 0}, p10[3] = {1, 0, 0}, p01[3] = {0, 1, 0}, p11[3] = {1, 1, 0};
    const float q0[3] = {2, 0, 1}, q1[3] = {2, 1, 1};
    MeshTriangle t[5] = {
        flat_triangle(p10, p11, p01),                                // flat quad, both triangles touch (1,1,0)
        flat_triangle(p10, p01, p00),                                // touches (1,0,0) but not (1,1,0)
        flat_triangle(p10, q0, q1),                                  // sloped quad
        flat_triangle(p10, q1, p11),  flat_triangle(p00, p10, p11),  // no group: stays flat
    };
    int group[5] = {0, 0, 0, 1, -1};
    smooth_normals(t, 5, group);

    Vec up = {0, 0, 1}, slope = unit({-1, 0, 1});
    Vec two_flat_one_slope = unit({2 * up.x + slope.x, 2 * up.y + slope.y, 2 * up.z + slope.z});
    struct Case {
        int triangle, vertex;
        Vec want;
    } cases[] = {
        {0, 0, two_flat_one_slope},  // (1,0,0): triangles 0, 1 and 2 of group 0
        {0, 1, up},                  // (1,1,0): triangle 0 only; 3 is another group
        {1, 2, up},                  // (0,0,0)
        {2, 1, slope},               // (2,0,1): triangle 2 alone in group 0
        {3, 0, slope},               // group 1 holds triangle 3 only
        {4, 0, up},                  // untouched flat triangle
    };
    for (const Case& c : cases) {
        Vec got = nrm(t[c.triangle].v[c.vertex]);
        EXPECT_NEAR(got.x, c.want.x, 1e-6) << c.triangle << "/" << c.vertex;
        EXPECT_NEAR(got.y, c.want.y, 1e-6) << c.triangle << "/" << c.vertex;
        EXPECT_NEAR(got.z, c.want.z, 1e-6) << c.triangle << "/" << c.vertex;
    }
}

TEST(MeshRules, BoxClassAndValue)
{
    BoxProjection box = {{1, 2, 3}, {4, 10, 20}, {}, {1, 2, 0}, 1e-5f};
    struct ClassCase {
        float n[3];
        BoxAxis want;
    } classes[] = {
        {{1, 0, 0}, box_px},
        {{-0.9f, 0.3f, 0.3f}, box_nx},
        {{0.1f, 0.8f, -0.5f}, box_py},
        {{0, -0.6f, 0.8f}, box_pz},
        {{0.2f, 0.1f, -0.9f}, box_nz},
        {{0, 0.707107f, 0.707107f}, box_py},   // y/z tie goes to y, listed first
        {{0, -0.707107f, 0.707104f}, box_ny},  // within the tie epsilon
        {{0, 0.7071f, -0.7072f}, box_nz},      // beyond it
    };
    for (const ClassCase& c : classes)
        EXPECT_EQ(box_class(box, c.n), c.want) << c.n[0] << " " << c.n[1] << " " << c.n[2];

    const float p[3] = {3, -3, 13};
    struct ValueCase {
        BoxAxis axis;
        double want;
    } values[] = {
        {box_px, 0.5 + 0.999 * 2 / 4},  {box_nx, 0.5 - 0.999 * 2 / 4},   {box_py, 0.5 - 0.999 * 5 / 10},
        {box_ny, 0.5 + 0.999 * 5 / 10}, {box_pz, 0.5 + 0.999 * 10 / 20}, {box_nz, 0.5 - 0.999 * 10 / 20},
    };
    for (const ValueCase& c : values) EXPECT_NEAR(box_value(box, c.axis, p), c.want, 1e-6);
}

// ------------------------------------------------------ counts and first triangles

struct Expected {
    const char* name;
    Mesh (*mesh)();
    int triangles, positions;
    double lo[3], hi[3];
    float first[2][3][8];  // position, normal, texture coordinate per vertex
};

const Expected expected[] = {
    {"ring",
     ring_mesh,
     288,
     144,
     {-0.966912, -9.84808, -10},
     {1.03309, 9.84808, 10},
     {{{1.03309f, 0, 7, 1, 0, 0, 0.15035f, 0.5f},
       {1.03309f, 2.39414f, 6.57785f, 1, 0, 0, 0.171436f, 0.621432f},
       {1.03309f, -3.4202f, 9.39693f, 1, 0, 0, 0.0306232f, 0.326525f}},
      {{1.03309f, 0, 10, 1, 0, 0, 0.000499666f, 0.5f},
       {1.03309f, -3.4202f, 9.39693f, 1, 0, 0, 0.0306232f, 0.326525f},
       {1.03309f, 2.39414f, 6.57785f, 1, 0, 0, 0.171436f, 0.621432f}}}},
    {"wheel",
     wheel_mesh,
     128,
     64,
     {-4, -14, -14.0858},
     {4, 14, 13.9142},
     {{{-2, 0, 0.914224f, 0, 0, 1, 0.74975f, 0.5f},
       {-3, 0, 0.914224f, 0, 0, 1, 0.874625f, 0.5f},
       {-3, -0.2f, 0.914224f, 0, 0, 1, 0.874625f, 0.507136f}},
      {{-2, 0, 0.914224f, 0, 0, 1, 0.74975f, 0.5f},
       {-3, -0.2f, 0.914224f, 0, 0, 1, 0.874625f, 0.507136f},
       {-2, -0.2f, 0.914224f, 0, 0, 1, 0.74975f, 0.507136f}}}},
};

TEST_F(Meshes, CountsBoundsAndFirstTriangles)
{
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        Mesh mesh = e.mesh();
        EXPECT_EQ(mesh.mode, static_cast<GLenum>(GL_POLYGON));
        ASSERT_EQ(mesh.count, e.triangles);
        EXPECT_EQ(distinct_positions(mesh).size(), static_cast<size_t>(e.positions));

        double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
        for (int i = 0; i < mesh.count; ++i)
            for (const MeshVertex& v : mesh.triangles[i].v)
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], double(v.position[k]));
                    hi[k] = std::max(hi[k], double(v.position[k]));
                }
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(near6(lo[k], e.lo[k])) << "axis " << k << " low " << lo[k];
            EXPECT_TRUE(near6(hi[k], e.hi[k])) << "axis " << k << " high " << hi[k];
        }

        for (int t = 0; t < 2; ++t)
            for (int v = 0; v < 3; ++v) {
                const MeshVertex& got = mesh.triangles[t].v[v];
                const float* want = e.first[t][v];
                float values[8] = {got.position[0], got.position[1], got.position[2], got.normal[0],
                                   got.normal[1],   got.normal[2],   got.texcoord[0], got.texcoord[1]};
                for (int k = 0; k < 8; ++k)
                    EXPECT_TRUE(near6(values[k], want[k])) << "triangle " << t << " vertex " << v << " value " << k
                                                           << ": " << values[k] << " want " << want[k];
            }
    }
}

// -------------------------------------------------- closed, outward, flat normals

// Signed volume of the closed surface: positive when wound outward.
double signed_volume(const Mesh& mesh)
{
    double sum = 0;
    for (int i = 0; i < mesh.count; ++i) {
        const MeshTriangle& t = mesh.triangles[i];
        sum += dot(pos(t.v[0]), cross(pos(t.v[1]), pos(t.v[2])));
    }
    return sum / 6;
}

double ring_volume()
{
    // Annulus between the 18-gons, 2 thick, less the groove: the outer 18-gon
    // less the 12-gon of the floor across the groove's width.
    double outer = 9 * 100 * std::sin(20 * pi / 180), inner = 9 * 49 * std::sin(20 * pi / 180);
    double floor_polygon = 6 * 81 * std::sin(30 * pi / 180);
    return (ring_d - ring_a) * (outer - inner) - (ring_c - ring_b) * (outer - floor_polygon);
}

TEST_F(Meshes, ClosedSolidsWoundOutward)
{
    struct Case {
        const char* name;
        Mesh (*mesh)();
        double volume;
    } cases[] = {
        {"ring", ring_mesh, ring_volume()},
        {"wheel", wheel_mesh, 2 * 0.2 * (8 * 28 - (2 * 6 * 11 + 4 * 2))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh = c.mesh();
        // Every edge is met exactly once in the opposite direction and never
        // again in its own: a closed surface with consistent winding.
        int bad_edges = 0;
        for (int i = 0; i < mesh.count; ++i)
            for (int e = 0; e < 3; ++e) {
                Vec a = pos(mesh.triangles[i].v[e]), b = pos(mesh.triangles[i].v[(e + 1) % 3]);
                int reverse = 0, forward = 0;
                for (int j = 0; j < mesh.count; ++j)
                    for (int f = 0; f < 3; ++f) {
                        Vec p = pos(mesh.triangles[j].v[f]), q = pos(mesh.triangles[j].v[(f + 1) % 3]);
                        if (same(p, b) && same(q, a)) ++reverse;
                        if (same(p, a) && same(q, b)) ++forward;
                    }
                if (reverse != 1 || forward != 1) ++bad_edges;
            }
        EXPECT_EQ(bad_edges, 0);
        EXPECT_NEAR(signed_volume(mesh), c.volume, 1e-5 * c.volume);
    }
}

// The ring's groove floor: first vertex a B corner, normals by the sum rule.
bool is_floor(const MeshTriangle& t)
{
    for (const MeshVertex& v : t.v)
        if (std::fabs(std::hypot(v.position[1], v.position[2]) - 9) > 1e-4) return false;
    return true;
}

TEST_F(Meshes, FlatTrianglesCarryTheirFaceNormal)
{
    for (Mesh mesh : {ring_mesh(), wheel_mesh()})
        for (int i = 0; i < mesh.count; ++i) {
            const MeshTriangle& t = mesh.triangles[i];
            Vec face = winding_normal(t);
            if (mesh.triangles == ring_mesh().triangles && is_floor(t)) {
                // Smooth, but the shading normal stays within 10 degrees of the face.
                EXPECT_GT(dot(nrm(t.v[0]), face), std::cos(10 * pi / 180)) << "ring floor triangle " << i;
                continue;
            }
            for (const MeshVertex& v : t.v) EXPECT_GT(dot(nrm(v), face), 1 - 1e-6) << "triangle " << i;
        }
}

double theta_of(const MeshVertex& v)
{
    double theta = std::atan2(v.position[1], v.position[2]) * 180 / pi;
    return theta < -1e-3 ? theta + 360 : theta;
}
double theta_of(Vec n)
{
    double theta = std::atan2(n.y, n.z) * 180 / pi;
    return theta < -1e-3 ? theta + 360 : theta;
}
double angle_difference(double a, double b) { return std::remainder(a - b, 360.0); }

TEST_F(Meshes, RingGrooveFloorOrderAndTurnedNormals)
{
    Mesh ring = ring_mesh();
    std::vector<int> floor;
    for (int i = 0; i < ring.count; ++i)
        if (is_floor(ring.triangles[i])) floor.push_back(i);
    ASSERT_EQ(floor.size(), 24u);
    EXPECT_EQ(floor.front(), 192);
    EXPECT_EQ(floor.back(), 215);

    // Two corners of one smoothing group meet at every corner but 30, 150,
    // 210 and 330 degrees. At a B corner inside a group two triangles of the
    // segment below and one above sum up, at a C corner the reverse: the
    // normal turns atan(tan 15 / 3) = 5.1 degrees off radial.
    const double turn = std::atan(std::tan(15 * pi / 180) / 3) * 180 / pi;
    EXPECT_NEAR(turn, 5.1, 0.01);
    auto boundary = [](double theta) {
        for (double b : {30.0, 150.0, 210.0, 330.0})
            if (std::fabs(angle_difference(theta, b)) < 1e-3) return true;
        return false;
    };

    for (int s = 0; s < 12; ++s) {
        const MeshTriangle& first = ring.triangles[floor[2 * s]];
        const MeshTriangle& second = ring.triangles[floor[2 * s + 1]];
        double upper = std::fmod(90 - 30 * s + 360, 360), lower = std::fmod(upper - 30 + 360, 360);
        // (B upper, B lower, C lower), (B upper, C lower, C upper)
        struct Corner {
            const MeshVertex& v;
            double x, theta;
        } corners[] = {
            {first.v[0], ring_b, upper},  {first.v[1], ring_b, lower},  {first.v[2], ring_c, lower},
            {second.v[0], ring_b, upper}, {second.v[1], ring_c, lower}, {second.v[2], ring_c, upper},
        };
        for (const Corner& c : corners) {
            SCOPED_TRACE("segment " + std::to_string(int(upper)) + " corner " + std::to_string(int(c.theta)));
            EXPECT_TRUE(near6(c.v.position[0], c.x));
            EXPECT_NEAR(angle_difference(theta_of(c.v), c.theta), 0, 1e-4);

            Vec n = nrm(c.v);
            EXPECT_NEAR(n.x, 0, 1e-6);
            EXPECT_NEAR(dot(n, n), 1, 1e-6);
            double want;
            if (boundary(c.theta))
                want = (upper + lower) / 2 + (upper < lower ? 180 : 0);  // the segment's own face
            else
                want = c.theta + (c.x == ring_b ? -turn : turn);
            EXPECT_NEAR(angle_difference(theta_of(n), want), 0, 1e-3);
        }
    }
}

// Surfaces of the ring, told apart by plane and radius.
std::string ring_surface(const MeshTriangle& t)
{
    Vec n = winding_normal(t);
    double x = t.v[0].position[0];
    if (std::fabs(n.x) > 0.999) {
        if (near6(x, ring_d)) return n.x > 0 ? "face D" : "wrong";
        if (near6(x, ring_a)) return n.x < 0 ? "face A" : "wrong";
        if (near6(x, ring_b)) return n.x > 0 ? "wall B" : "wrong";
        if (near6(x, ring_c)) return n.x < 0 ? "wall C" : "wrong";
        return "wrong";
    }
    double low = 1e9, high = -1e9, r = 0;
    for (const MeshVertex& v : t.v) {
        low = std::min(low, double(v.position[0]));
        high = std::max(high, double(v.position[0]));
        r = std::max(r, double(std::hypot(v.position[1], v.position[2])));
    }
    Vec radial = {0, t.v[0].position[1] + t.v[1].position[1] + t.v[2].position[1],
                  t.v[0].position[2] + t.v[1].position[2] + t.v[2].position[2]};
    bool outward = dot(n, radial) > 0;
    if (std::fabs(n.x) > 1e-5) return "wrong";
    if (std::fabs(r - 7) < 1e-4 && !outward) return "inner wall";
    if (std::fabs(r - 9) < 1e-4 && outward) return "groove floor";
    if (std::fabs(r - 10) < 1e-4 && outward && high < ring_b + 1e-5) return "lip A";
    if (std::fabs(r - 10) < 1e-4 && outward && low > ring_c - 1e-5) return "lip D";
    return "wrong";
}

TEST_F(Meshes, RingSurfacesInListOrder)
{
    struct Run {
        int length;
        std::vector<std::string> allowed;
    } runs[] = {
        {13, {"face D"}},         {24, {"lip A"}},        {59, {"face A", "face D"}}, {36, {"inner wall"}},
        {60, {"lip A", "lip D"}}, {24, {"groove floor"}}, {72, {"wall B", "wall C"}},
    };
    struct Total {
        std::string surface;
        int count;
    } totals[] = {
        {"face D", 36}, {"face A", 36}, {"inner wall", 36}, {"lip A", 42},
        {"lip D", 42},  {"wall B", 36}, {"wall C", 36},     {"groove floor", 24},
    };
    Mesh ring = ring_mesh();
    std::vector<std::string> surface;
    for (int i = 0; i < ring.count; ++i) surface.push_back(ring_surface(ring.triangles[i]));

    int i = 0;
    for (const Run& run : runs)
        for (int k = 0; k < run.length && i < ring.count; ++k, ++i)
            EXPECT_NE(std::find(run.allowed.begin(), run.allowed.end(), surface[i]), run.allowed.end())
                << "triangle " << i << " is " << surface[i];
    EXPECT_EQ(i, ring.count);
    for (const Total& total : totals)
        EXPECT_EQ(std::count(surface.begin(), surface.end(), total.surface), total.count) << total.surface;
}

// ----------------------------------------------------------- texture coordinates

struct Projection {
    const char* name;
    Mesh (*mesh)();
    double centre[3], extent[3];
    const char* table[6][2];  // by class +x, -x, +y, -y, +z, -z
};

const Projection projections[] = {
    {"ring",
     ring_mesh,
     {0.033089, 0, 0},
     {2, 19.69616, 20},
     {{"-z", "+y"}, {"+z", "+y"}, {"-z", "-x"}, {"+z", "-x"}, {"+y", "-x"}, {"-y", "-x"}}},
    {"wheel",
     wheel_mesh,
     {0, 0, -0.0857763},
     {8, 28, 28},
     {{"+z", "-y"}, {"-z", "-y"}, {"-x", "+z"}, {"+x", "+z"}, {"-x", "-y"}, {"+x", "-y"}}},
};

TEST_F(Meshes, TextureCoordinatesFromTheBoxProjection)
{
    for (const Projection& p : projections) {
        SCOPED_TRACE(p.name);
        Mesh mesh = p.mesh();
        for (int i = 0; i < mesh.count; ++i) {
            const MeshTriangle& t = mesh.triangles[i];
            Vec n = winding_normal(t);
            double c[3] = {n.x, n.y, n.z};
            // Largest component; an exact y/z tie (the ring's 45-degree floor
            // segments) goes to y.
            int axis = 0;
            if (std::fabs(c[1]) > std::fabs(c[axis]) + 1e-5) axis = 1;
            if (std::fabs(c[2]) > std::fabs(c[axis]) + 1e-5) axis = 2;
            int shape_class = 2 * axis + (c[axis] < 0 ? 1 : 0);
            for (const MeshVertex& v : t.v)
                for (int k = 0; k < 2; ++k) {
                    const char* signed_axis = p.table[shape_class][k];
                    int a = signed_axis[1] - 'x';
                    double sign = signed_axis[0] == '+' ? 1 : -1;
                    double want = 0.5 + sign * 0.999 * (v.position[a] - p.centre[a]) / p.extent[a];
                    EXPECT_NEAR(v.texcoord[k], want, 2e-6) << "triangle " << i;
                    EXPECT_GE(v.texcoord[k], 0.0005 - 1e-6);
                    EXPECT_LE(v.texcoord[k], 0.9995 + 1e-6);
                }
        }
    }
}

// -------------------------------------------------------- what the picture shows

// Whether the point (u, v) lies in the triangle's projection on two axes.
bool covers(const MeshTriangle& t, int axis_u, int axis_v, double u, double v)
{
    double side[3];
    for (int e = 0; e < 3; ++e) {
        const float* a = t.v[e].position;
        const float* b = t.v[(e + 1) % 3].position;
        side[e] = (b[axis_u] - a[axis_u]) * (v - a[axis_v]) - (b[axis_v] - a[axis_v]) * (u - a[axis_u]);
    }
    return (side[0] > 0 && side[1] > 0 && side[2] > 0) || (side[0] < 0 && side[1] < 0 && side[2] < 0);
}

TEST_F(Meshes, RingSeenAlongXIsAnAnnulusFrom7To10)
{
    // Face D alone covers the annulus exactly once; nothing facing +x covers
    // the hole or the outside. Radii clear of the 18-gons' edges.
    Mesh ring = ring_mesh();
    for (double r : {6.5, 6.85, 7.05, 8.0, 9.5, 9.8, 10.05, 11.0})
        for (int step = 0; step < 72; ++step) {
            double theta = (5 * step + 1.3) * pi / 180;
            double y = r * std::sin(theta), z = r * std::cos(theta);
            int face_d = 0, any = 0;
            for (int i = 0; i < ring.count; ++i) {
                const MeshTriangle& t = ring.triangles[i];
                if (winding_normal(t).x < 0.5 || !covers(t, 1, 2, y, z)) continue;
                ++any;
                if (ring_surface(t) == "face D") ++face_d;
            }
            bool material = r > 7 && r < 9.84;
            EXPECT_EQ(face_d, material ? 1 : 0) << "r " << r << " step " << step;
            if (!material) {
                EXPECT_EQ(any, 0) << "r " << r << " step " << step;
            }
        }
}

// Radius where a ray coming in from z = 20 along -z at height y = 0 first
// meets a triangle facing it; 0 when it meets none.
double rim_radius(const Mesh& mesh, double x)
{
    double best = 0;
    for (int i = 0; i < mesh.count; ++i) {
        const MeshTriangle& t = mesh.triangles[i];
        if (winding_normal(t).z <= 0) continue;
        double side[3];
        for (int e = 0; e < 3; ++e) {
            const float* a = t.v[e].position;
            const float* b = t.v[(e + 1) % 3].position;
            side[e] = (b[0] - a[0]) * (0 - a[1]) - (b[1] - a[1]) * (x - a[0]);
        }
        // Facing +z the corners run counter-clockwise in (x, y); edges count.
        if (side[0] < -1e-9 || side[1] < -1e-9 || side[2] < -1e-9) continue;
        Vec n = winding_normal(t), p0 = pos(t.v[0]);
        double z = p0.z - (n.x * (x - p0.x) + n.y * (0 - p0.y)) / n.z;
        best = std::max(best, z);
    }
    return best;
}

TEST_F(Meshes, RingRimShowsTheGrooveAndTheLips)
{
    Mesh ring = ring_mesh();
    std::vector<double> levels;
    for (Vec p : distinct_positions(ring))
        if (std::none_of(levels.begin(), levels.end(), [&](double x) { return std::fabs(x - p.x) < 2e-6; }))
            levels.push_back(p.x);
    std::sort(levels.begin(), levels.end());
    ASSERT_EQ(levels.size(), 4u);
    EXPECT_NEAR(levels[1] - levels[0], 0.233886, 1e-5);  // lip on the -x side
    EXPECT_NEAR(levels[2] - levels[1], 1.546961, 1e-5);  // groove
    EXPECT_NEAR(levels[3] - levels[2], 0.219155, 1e-5);  // lip on the +x side
    EXPECT_NEAR(levels[3] - levels[0], 2, 1e-5);

    struct Probe {
        double x, radius;
    } probes[] = {
        {ring_a - 0.01, 0}, {ring_a + 0.01, 10}, {ring_b - 0.01, 10}, {ring_b + 0.01, 9}, {0, 9},
        {ring_c - 0.01, 9}, {ring_c + 0.01, 10}, {ring_d - 0.01, 10}, {ring_d + 0.01, 0},
    };
    for (const Probe& p : probes) EXPECT_NEAR(rim_radius(ring, p.x), p.radius, 1e-5) << "x " << p.x;
}

TEST_F(Meshes, WheelPlatesCrossWithTheirHoles)
{
    Mesh wheel = wheel_mesh();
    // The first plate lies in y from -0.2 to 0, the second in z from -shift
    // to -shift + 0.2; no corner is shared.
    std::vector<Vec> first, second;
    for (int i = 0; i < wheel.count; ++i)
        for (const MeshVertex& v : wheel.triangles[i].v) {
            if (i < 64) {
                EXPECT_TRUE(v.position[1] == 0 || near6(v.position[1], -0.2)) << i;
                first.push_back(pos(v));
            } else {
                EXPECT_TRUE(near6(v.position[2], -wheel_shift) || near6(v.position[2], 0.2 - wheel_shift)) << i;
                second.push_back(pos(v));
            }
        }
    for (Vec p : first)
        for (Vec q : second) ASSERT_FALSE(same(p, q));

    // Seen from the side each plate's face looks to, the face covers the
    // frame once and leaves the hole open: two 6 x 11 windows and a 4 x 2
    // passage in an 8 x 28 rectangle. Grid points sit between the outline's
    // integer corners and off the diagonals of the frame's triangles.
    auto material = [](double x, double l) {
        if (std::fabs(x) > 4 || std::fabs(l) > 14) return false;
        bool window = std::fabs(x) < 3 && std::fabs(l) > 1 && std::fabs(l) < 12;
        bool passage = std::fabs(x) < 2 && std::fabs(l) < 1;
        return !window && !passage;
    };
    struct Plate {
        const char* name;
        int begin, facing_axis, axis_l;
        double shift_l;
    } plates[] = {
        {"first plate, +y face", 0, 1, 2, -wheel_shift},
        {"second plate, +z face", 64, 2, 1, 0},
    };
    for (const Plate& plate : plates) {
        SCOPED_TRACE(plate.name);
        int mismatches = 0;
        for (double x = -4.737; x < 5; x += 0.5)
            for (double l = -14.771; l < 15; l += 0.5) {
                int count = 0;
                for (int i = plate.begin; i < plate.begin + 64; ++i) {
                    const MeshTriangle& t = wheel.triangles[i];
                    Vec n = winding_normal(t);
                    double facing = plate.facing_axis == 1 ? n.y : n.z;
                    if (facing > 0.5 && covers(t, 0, plate.axis_l, x, l + plate.shift_l)) ++count;
                }
                if (count != (material(x, l) ? 1 : 0)) ++mismatches;
            }
        EXPECT_EQ(mismatches, 0);
    }
}

// ------------------------------------------------------------------- drawing

TEST_F(Meshes, DrawingReplaysOneBeginEndPairPerTriangle)
{
    ASSERT_TRUE(offscreen_open(64, 64));
    struct Case {
        const char* name;
        void (*draw)();
        Mesh (*mesh)();
    } cases[] = {
        {"ring", mesh_ring, ring_mesh},
        {"wheel", mesh_wheel, wheel_mesh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh = c.mesh();
        glBindTexture(GL_TEXTURE_2D, 0);
        gl_trace_start();
        c.draw();
        gl_trace_stop();

        // Begin, three vertices, end, triangle after triangle, in list order,
        // and nothing else among the recorded calls (no texture bound, no
        // colour, matrix or enable touched).
        ASSERT_EQ(gl_calls.size(), static_cast<size_t>(5 * mesh.count));
        int mismatches = 0;
        for (int i = 0; i < mesh.count; ++i) {
            const GlCall* call = &gl_calls[5 * i];
            mismatches += call[0].name != "glBegin" || call[0].args[0] != GL_POLYGON;
            mismatches += call[4].name != "glEnd";
            for (int v = 0; v < 3; ++v) {
                const float* p = mesh.triangles[i].v[v].position;
                mismatches += call[1 + v].name != "glVertex3f" || call[1 + v].args[0] != p[0] ||
                    call[1 + v].args[1] != p[1] || call[1 + v].args[2] != p[2];
            }
        }
        EXPECT_EQ(mismatches, 0);

        // The current normal and texture coordinate are the last vertex's.
        const MeshVertex& last = mesh.triangles[mesh.count - 1].v[2];
        float normal[4] = {}, texcoord[4] = {};
        glGetFloatv(GL_CURRENT_NORMAL, normal);
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, texcoord);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(normal[k], last.normal[k]);
        for (int k = 0; k < 2; ++k) EXPECT_FLOAT_EQ(texcoord[k], last.texcoord[k]);
    }
    offscreen_close();
}

}  // namespace
