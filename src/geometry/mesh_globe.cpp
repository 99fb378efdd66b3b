// mesh_globe.cpp: the spiked globe of the ringed-globe scene, 360 triangles
// drawn as GL_TRIANGLES.
//
// A sphere of radius 5 around the y axis, cut into 20 longitudes and nine
// rings of latitude; the ring nearest each pole is pulled out along the axis
// and the pole further still, so each end becomes a spike. The whole globe is
// one smoothing group, so every ring corner carries the normalised sum of the
// face normals around it; under flat shading each triangle is lit with its
// third vertex, which is always a ring corner.
//
// build_globe() is called once by build_meshes() at start-up, on the main
// thread; globe_mesh() hands the list to mesh_globe() and to the tests. Pure
// arithmetic: nothing here can fail.
#include <cmath>

#include "geometry/mesh.h"
#include "geometry/mesh_rules.h"

namespace {

const int globe_longitudes = 20;
const int globe_rings = 9;
const int globe_triangle_count = 360;

// The axis of the globe is moved off the origin by this much.
const double axis_x = 0.0001;
const double axis_z = -0.0001;
const double centre_y = 0.0001;
const double radius = 5.0;

// Poles: the bottom pole lies 5 beyond the sphere, the top one 5.2703; the
// bottom ring is lowered by 3, and the top ring raised so that the top spike
// stands as far beyond its ring as the bottom spike does beyond its own.
const double top_pole_lift = 5.2703;
const double bottom_pole_drop = 5.0;
const double bottom_ring_drop = 3.0;

// Pole normals: each fan triangle gives the pole a normal of its own, leaning
// from the axis toward the middle longitude of that triangle.
const double pole_normal_horizontal = 0.767393;
const double pole_normal_vertical = 0.641177;

}  // namespace

// The generated list; written by build_globe once at start-up, read afterwards.
static MeshTriangle globe_triangles[globe_triangle_count];

static double degrees(double value) { return value * 3.14159265358979323846 / 180.0; }

static double top_pole_y() { return centre_y + radius + top_pole_lift; }
static double bottom_pole_y() { return centre_y - radius - bottom_pole_drop; }

// Height of ring 1..9 (latitude 72° down to -72° in steps of 18°).
static double ring_y(int ring)
{
    double latitude = degrees(90.0 - 18.0 * ring);
    double y = centre_y + radius * std::sin(latitude);
    if (ring == globe_rings) return y - bottom_ring_drop;
    if (ring == 1) {
        double bottom_spike = ring_y(globe_rings) - bottom_pole_y();
        return top_pole_y() - bottom_spike;
    }
    return y;
}

static double ring_radius(int ring) { return radius * std::cos(degrees(90.0 - 18.0 * ring)); }

// Corner j (longitude 18°·j, taken modulo 20) of ring 1..9.
static void ring_corner(float out[3], int ring, int j)
{
    j = ((j % globe_longitudes) + globe_longitudes) % globe_longitudes;
    double longitude = degrees(18.0 * j);
    double r = ring_radius(ring);
    out[0] = static_cast<float>(axis_x - r * std::sin(longitude));
    out[1] = static_cast<float>(ring_y(ring));
    out[2] = static_cast<float>(axis_z - r * std::cos(longitude));
}

static void pole(float out[3], bool top)
{
    out[0] = static_cast<float>(axis_x);
    out[1] = static_cast<float>(top ? top_pole_y() : bottom_pole_y());
    out[2] = static_cast<float>(axis_z);
}

// The pole normal of fan triangle k: horizontal along longitude 18°·k + 9°.
static void pole_normal(float out[3], int k, bool top)
{
    double longitude = degrees(18.0 * k + 9.0);
    out[0] = static_cast<float>(-pole_normal_horizontal * std::sin(longitude));
    out[1] = static_cast<float>(top ? pole_normal_vertical : -pole_normal_vertical);
    out[2] = static_cast<float>(-pole_normal_horizontal * std::cos(longitude));
}

// Texture coordinates: a box projection onto the globe's bounding box in
// which t always follows y and s is the projection along x or z, picked by the
// larger horizontal component of the face normal (the vertical component
// never takes part; equal components go to z).
static void project_globe_texture()
{
    BoxProjection box = {};
    box_from_bounds(box, globe_triangles, globe_triangle_count);
    box.table[box_px][0] = box_nz;
    box.table[box_nx][0] = box_pz;
    box.table[box_pz][0] = box_px;
    box.table[box_nz][0] = box_nx;
    for (int side = 0; side < 6; ++side) box.table[side][1] = box_py;
    box.tie_order[0] = 2;
    box.tie_order[1] = 0;
    box.tie_order[2] = 1;
    box.tie_epsilon = 0.0f;
    for (MeshTriangle& triangle : globe_triangles) {
        float normal[3];
        face_normal(triangle, normal);
        normal[1] = 0.0f;
        BoxAxis side = box_class(box, normal);
        for (MeshVertex& vertex : triangle.v) {
            vertex.texcoord[0] = box_value(box, box.table[side][0], vertex.position);
            vertex.texcoord[1] = box_value(box, box.table[side][1], vertex.position);
        }
    }
}

void build_globe()
{
    int count = 0;
    float north[3], south[3], a[3], b[3], c[3], d[3];
    pole(north, true);
    pole(south, false);

    // Top fan.
    for (int k = 0; k < globe_longitudes; ++k) {
        ring_corner(a, 1, k);
        ring_corner(b, 1, k + 1);
        globe_triangles[count++] = flat_triangle(north, a, b);
    }
    // Bands between neighbouring rings, each quadrilateral split along the
    // diagonal from the upper corner k to the lower corner k + 1.
    for (int ring = 1; ring < globe_rings; ++ring) {
        for (int k = 0; k < globe_longitudes; ++k) {
            ring_corner(a, ring, k);
            ring_corner(b, ring + 1, k);
            ring_corner(c, ring + 1, k + 1);
            ring_corner(d, ring, k + 1);
            globe_triangles[count++] = flat_triangle(a, b, c);
            globe_triangles[count++] = flat_triangle(a, c, d);
        }
    }
    // Bottom fan.
    for (int k = 0; k < globe_longitudes; ++k) {
        ring_corner(a, globe_rings, k + 1);
        ring_corner(b, globe_rings, k);
        globe_triangles[count++] = flat_triangle(south, a, b);
    }

    // One smoothing group: every corner gets the sum rule over the whole list;
    // then the poles are given their own normals.
    int groups[globe_triangle_count] = {};
    smooth_normals(globe_triangles, globe_triangle_count, groups);
    for (int k = 0; k < globe_longitudes; ++k) {
        pole_normal(globe_triangles[k].v[0].normal, k, true);
        pole_normal(globe_triangles[globe_triangle_count - globe_longitudes + k].v[0].normal, k, false);
    }
    project_globe_texture();
}

Mesh globe_mesh() { return {globe_triangles, globe_triangle_count, GL_TRIANGLES}; }
