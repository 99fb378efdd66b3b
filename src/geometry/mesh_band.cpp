// mesh_band.cpp: the slotted band around the globe, 224 triangles drawn as
// GL_TRIANGLES.
//
// A ring around the y axis, 4 high, between an inner 18-gon of circumradius
// 8.60233 and an outer 18-gon of circumradius 10, cut by four straight slots
// of width 1 into eight separate arcs of three wall segments each. Tops,
// bottoms and slot faces are flat; the outer and the inner wall of each arc
// are smooth (one smoothing group per wall per arc), and under flat shading
// each wall triangle is lit with the smoothed normal of its third vertex.
//
// build_band() is called once by build_meshes() at start-up, on the main
// thread; band_mesh() hands the list to mesh_band() and to the tests. Pure
// arithmetic: nothing here can fail.
#include <cmath>

#include "geometry/mesh.h"
#include "geometry/mesh_rules.h"

namespace {

const int band_arcs = 8;
const int band_arc_segments = 3;
const int band_triangle_count = 224;

const double outer_radius = 10.0;
const double inner_radius = 8.60233;
const double half_height = 2.0;

// A slot removes the material where lower < x·dx + z·dz < lower + 1.
struct Slot {
    double angle;  // one of the two angles where the slot cuts the ring, degrees
    double lower;  // lower edge of the slot along (dx, dz)
};
const double slot_width = 1.0;
const Slot band_slots[4] = {
    {0.0, -0.481884},   // across x: the slot at 0° and 180°
    {50.0, -0.50178},   // the slot at 50° and 230°
    {90.0, -0.517525},  // across z: the slot at 90° and 270°
    {130.0, -0.52507},  // the slot at 130° and 310°
};

// A cut of the ring: slot s at its first angle (0) or the opposite one (1).
// The arcs lie between consecutive cuts going round by increasing angle.
struct Cut {
    int slot;
    int side;
};
const Cut band_cuts[band_arcs] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}};

// Smoothing groups: outer wall of arc i is group 2i, inner wall 2i + 1;
// everything else is flat.
const int flat_group = -1;

}  // namespace

// The generated list; written by build_band once at start-up, read afterwards.
static MeshTriangle band_triangles[band_triangle_count];

static double degrees(double value) { return value * 3.14159265358979323846 / 180.0; }

static double cut_angle(const Cut& cut) { return band_slots[cut.slot].angle + 180.0 * cut.side; }

// The slot's axis in the xz plane: the horizontal direction at 90° past the
// slot's first angle, along which the slot's width is measured.
static void slot_axis(int slot, double& dx, double& dz)
{
    double a = degrees(band_slots[slot].angle + 90.0);
    dx = std::sin(a);
    dz = -std::cos(a);
}

// Corner of an 18-gon at angle a (degrees), radius r, height y.
static void polygon_corner(double out[3], double r, double a, double y)
{
    out[0] = r * std::sin(degrees(a));
    out[1] = y;
    out[2] = -r * std::cos(degrees(a));
}

// Where the 18-gon edge from the corner at angle a to the corner at a + 20°
// (radius r) crosses the face of the slot cut that bounds the arc on the side
// of the corner at `inside` (one of the two).
static void slot_point(double out[3], double r, double a, double inside, const Cut& cut, double y)
{
    double dx, dz;
    slot_axis(cut.slot, dx, dz);
    double p[3], q[3], keep[3];
    polygon_corner(p, r, a, y);
    polygon_corner(q, r, a + 20.0, y);
    polygon_corner(keep, r, inside, y);
    double lower = band_slots[cut.slot].lower;
    double face = keep[0] * dx + keep[2] * dz > lower ? lower + slot_width : lower;
    double wp = p[0] * dx + p[2] * dz, wq = q[0] * dx + q[2] * dz;
    double t = (face - wp) / (wq - wp);
    for (int axis = 0; axis < 3; ++axis) out[axis] = p[axis] + t * (q[axis] - p[axis]);
}

// The four outline points of arc i on the polygon of radius r at height y,
// by increasing angle: the point on the first cut's face, the two corners of
// the 18-gon inside the arc, the point on the second cut's face.
static void arc_outline(float out[4][3], int arc, double r, double y)
{
    const Cut& first = band_cuts[arc];
    const Cut& second = band_cuts[(arc + 1) % band_arcs];
    double first_corner = 20.0 * std::floor(cut_angle(first) / 20.0) + 20.0;
    double last_corner = first_corner + 20.0;
    double point[4][3];
    slot_point(point[0], r, first_corner - 20.0, first_corner, first, y);
    polygon_corner(point[1], r, first_corner, y);
    polygon_corner(point[2], r, last_corner, y);
    slot_point(point[3], r, last_corner, last_corner, second, y);
    for (int k = 0; k < 4; ++k)
        for (int axis = 0; axis < 3; ++axis) out[k][axis] = static_cast<float>(point[k][axis]);
}

void build_band()
{
    int groups[band_triangle_count];
    int count = 0;
    auto add = [&](const float* a, const float* b, const float* c, int group) {
        groups[count] = group;
        band_triangles[count++] = flat_triangle(a, b, c);
    };

    float outer_top[band_arcs][4][3], outer_bottom[band_arcs][4][3];
    float inner_top[band_arcs][4][3], inner_bottom[band_arcs][4][3];
    for (int arc = 0; arc < band_arcs; ++arc) {
        arc_outline(outer_top[arc], arc, outer_radius, half_height);
        arc_outline(outer_bottom[arc], arc, outer_radius, -half_height);
        arc_outline(inner_top[arc], arc, inner_radius, half_height);
        arc_outline(inner_bottom[arc], arc, inner_radius, -half_height);
    }

    // Along the band, segment by segment: outer wall, top, inner wall, bottom.
    // A wall segment from a (smaller angle) to b is split along the diagonal
    // from b at the top to a at the bottom, and both its triangles start at
    // that diagonal, so the third vertices are a at the bottom and b at the
    // top (outer wall) or b at the bottom and a at the top (inner wall).
    for (int arc = 0; arc < band_arcs; ++arc) {
        const float(*ot)[3] = outer_top[arc];
        const float(*ob)[3] = outer_bottom[arc];
        const float(*it)[3] = inner_top[arc];
        const float(*ib)[3] = inner_bottom[arc];
        for (int k = 0; k < band_arc_segments; ++k) {
            int a = k, b = k + 1;
            add(ot[b], ob[b], ob[a], 2 * arc);
            add(ob[a], ot[a], ot[b], 2 * arc);
            add(ot[a], it[b], ot[b], flat_group);
            add(ot[a], it[a], it[b], flat_group);
            add(it[b], ib[a], ib[b], 2 * arc + 1);
            add(ib[a], it[b], it[a], 2 * arc + 1);
            add(ob[a], ob[b], ib[b], flat_group);
            add(ob[a], ib[b], ib[a], flat_group);
        }
    }

    // The slot faces, slot by slot: the two faces at the slot's first angle,
    // then the two at the opposite angle; each faces into the slot.
    for (int slot = 0; slot < 4; ++slot) {
        for (int side = 0; side < 2; ++side) {
            int after = slot + 4 * side;                       // arc starting at this cut
            int before = (after + band_arcs - 1) % band_arcs;  // arc ending at it
            add(outer_top[before][3], inner_bottom[before][3], outer_bottom[before][3], flat_group);
            add(outer_top[before][3], inner_top[before][3], inner_bottom[before][3], flat_group);
            add(outer_top[after][0], outer_bottom[after][0], inner_bottom[after][0], flat_group);
            add(outer_top[after][0], inner_bottom[after][0], inner_top[after][0], flat_group);
        }
    }

    smooth_normals(band_triangles, band_triangle_count, groups);

    BoxProjection box = {{0, 0, 0},
                         {0, 0, 0},
                         {
                             {box_nz, box_py},  // +x
                             {box_pz, box_py},  // -x
                             {box_px, box_nz},  // +y
                             {box_nx, box_nz},  // -y
                             {box_px, box_py},  // +z
                             {box_nx, box_py},  // -z
                         },
                         {0, 1, 2},
                         0.0f};
    box_from_bounds(box, band_triangles, band_triangle_count);
    project_texture(box, band_triangles, band_triangle_count);
}

Mesh band_mesh() { return {band_triangles, band_triangle_count, GL_TRIANGLES}; }
