// mesh_ring.cpp: the grooved ring (a pulley) around the x axis.
//
// build_ring, called once by build_meshes at start-up, generates the 288
// triangles into ring_triangles; ring_mesh hands them out (GL_POLYGON, so the
// first vertex's normal decides a flat shade). Nothing here can fail.
//
// The ring is 2 thick and runs from radius 7 to 10; a groove 1 deep (floor at
// radius 9) runs round its rim between the cuts B and C, leaving a lip on
// either side. Angles theta are measured in the yz plane from +z toward +y:
// y = r sin(theta), z = r cos(theta). Corner polygons:
//   inner  radius 7,  18 corners every 20 degrees
//   outer  radius 10, 18 corners every 20 degrees, plus at the cuts B and C an
//          extra vertex in the middle of each edge whose middle is a corner
//          angle of the floor (30, 90, ..., 330 degrees), radius 10 cos 10
//   floor  radius 9,  12 corners every 30 degrees
// Everything is flat except the groove floor, which follows the sum rule in
// four smoothing groups split at 30, 150, 210 and 330 degrees.
#include "geometry/mesh_rules.h"

#include <cmath>

// The four cuts across the ring, from -x to +x.
static const double ring_centre_x = 0.033088;
static const double lip_a_width = 0.233886;
static const double groove_width = 1.546961;
static const double cut_a = ring_centre_x - 1.0;   // -0.966912
static const double cut_b = cut_a + lip_a_width;   // -0.733026
static const double cut_c = cut_b + groove_width;  //  0.813935
static const double cut_d = ring_centre_x + 1.0;   //  1.03309 (lip D 0.219153)

static const double inner_radius = 7.0;
static const double outer_radius = 10.0;
static const double floor_radius = 9.0;
static const double pi = 3.14159265358979323846;

static const int ring_size = 288;
static MeshTriangle ring_triangles[ring_size];  // written by build_ring only
static int ring_count;                          // written by build_ring only

// The surfaces, each generated in its own order, before they are merged into
// the list. Written by build_ring only.
static MeshTriangle face_d[36], face_a[36], inner_wall[36], lip_a[42], lip_d[42];
static MeshTriangle groove_floor[24], wall_b[36], wall_c[36];

static void ring_point(float out[3], double x, double radius, double theta_degrees)
{
    double theta = theta_degrees * pi / 180.0;
    vec_set(out, float(x), float(radius * std::sin(theta)), float(radius * std::cos(theta)));
}

// Corner k of the inner or outer 18-gon (indices wrap), corner m of the floor
// 12-gon, and the extra vertex on the outer edge at 30 m degrees (m odd).
static void inner_corner(float out[3], double x, int k) { ring_point(out, x, inner_radius, 20.0 * ((k + 18) % 18)); }
static void outer_corner(float out[3], double x, int k) { ring_point(out, x, outer_radius, 20.0 * ((k + 18) % 18)); }
static void floor_corner(float out[3], double x, int m) { ring_point(out, x, floor_radius, 30.0 * (m % 12)); }
static void edge_middle(float out[3], double x, int m)
{
    ring_point(out, x, outer_radius * std::cos(10.0 * pi / 180.0), 30.0 * (m % 12));
}

// Faces A and D: a zigzag strip round the annulus. Pair k covers the inner
// edge k..k+1 (apex outer k-1) and the outer edge k-1..k (apex inner k+1).
static void build_faces()
{
    float i0[3], i1[3], o0[3], o1[3];
    for (int k = 0; k < 18; ++k) {
        inner_corner(i0, cut_d, k);
        inner_corner(i1, cut_d, k + 1);
        outer_corner(o0, cut_d, k - 1);
        outer_corner(o1, cut_d, k);
        face_d[2 * k] = flat_triangle(i0, i1, o0);
        face_d[2 * k + 1] = flat_triangle(o1, o0, i1);

        inner_corner(i0, cut_a, k);
        inner_corner(i1, cut_a, k + 1);
        outer_corner(o0, cut_a, k - 1);
        outer_corner(o1, cut_a, k);
        face_a[2 * k] = flat_triangle(i0, o0, i1);
        face_a[2 * k + 1] = flat_triangle(o1, i1, o0);
    }
}

// Inner wall and lips, segment k between the corners at 20k and 20(k+1). A
// rectangle between x levels lo < hi with corners at the larger angle (1) and
// the smaller (2) faces outward as (lo 1, lo 2, hi 2), (lo 1, hi 2, hi 1);
// exchanging the angles turns it toward the axis.
static void build_walls_and_lips()
{
    int a = 0, d = 0;
    for (int k = 0; k < 18; ++k) {
        float lo1[3], lo2[3], hi1[3], hi2[3], middle[3];
        inner_corner(lo1, cut_a, k + 1);
        inner_corner(lo2, cut_a, k);
        inner_corner(hi1, cut_d, k + 1);
        inner_corner(hi2, cut_d, k);
        inner_wall[2 * k] = flat_triangle(lo2, lo1, hi1);
        inner_wall[2 * k + 1] = flat_triangle(lo2, hi1, hi2);

        // The edges whose middle lies at 30, 90, ..., 330 degrees carry the
        // extra vertex at the groove side of each lip.
        bool split = (k % 3 == 1);
        int m = (20 * k + 10) / 30;

        outer_corner(lo1, cut_a, k + 1);
        outer_corner(lo2, cut_a, k);
        outer_corner(hi1, cut_b, k + 1);
        outer_corner(hi2, cut_b, k);
        lip_a[a++] = flat_triangle(lo1, lo2, hi2);
        if (split) {
            edge_middle(middle, cut_b, m);
            lip_a[a++] = flat_triangle(lo1, hi2, middle);
            lip_a[a++] = flat_triangle(lo1, middle, hi1);
        } else {
            lip_a[a++] = flat_triangle(lo1, hi2, hi1);
        }

        outer_corner(lo1, cut_c, k + 1);
        outer_corner(lo2, cut_c, k);
        outer_corner(hi1, cut_d, k + 1);
        outer_corner(hi2, cut_d, k);
        if (split) {
            edge_middle(middle, cut_c, m);
            lip_d[d++] = flat_triangle(hi1, lo1, middle);
            lip_d[d++] = flat_triangle(hi1, middle, lo2);
            lip_d[d++] = flat_triangle(hi1, lo2, hi2);
        } else {
            lip_d[d++] = flat_triangle(lo1, lo2, hi2);
            lip_d[d++] = flat_triangle(lo1, hi2, hi1);
        }
    }
}

// Groove floor: segment m between the floor corners at 30(m+1) (1) and 30m
// (2) is (B 1, B 2, C 2), (B 1, C 2, C 1), issued from 60-90 downward through
// 0 round to 90-120, then smoothed by the sum rule within its group.
static void build_floor()
{
    static const int floor_group[12] = {0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 3, 0};
    int group[24];
    for (int i = 0; i < 12; ++i) {
        int m = (2 - i + 12) % 12;
        float b1[3], b2[3], c1[3], c2[3];
        floor_corner(b1, cut_b, m + 1);
        floor_corner(b2, cut_b, m);
        floor_corner(c1, cut_c, m + 1);
        floor_corner(c2, cut_c, m);
        groove_floor[2 * i] = flat_triangle(b1, b2, c2);
        groove_floor[2 * i + 1] = flat_triangle(b1, c2, c1);
        group[2 * i] = group[2 * i + 1] = floor_group[m];
    }
    smooth_normals(groove_floor, 24, group);
}

// Groove walls, sector m from 30m to 30(m+1) degrees: the floor edge I1-I2
// and the outer chain O1, O2, O3 (two corners and an edge middle), three
// triangles: (I1, O2, O1), (I1, I2, O2), (I2, O3, O2) facing +x at B, the
// same reversed facing -x at C.
static void build_groove_walls()
{
    for (int m = 0; m < 12; ++m) {
        for (int side = 0; side < 2; ++side) {
            double x = side == 0 ? cut_b : cut_c;
            float i1[3], i2[3], o1[3], o2[3], o3[3];
            floor_corner(i1, x, m);
            floor_corner(i2, x, m + 1);
            if (m % 2 == 0) {
                outer_corner(o1, x, 3 * m / 2);
                outer_corner(o2, x, 3 * m / 2 + 1);
                edge_middle(o3, x, m + 1);
            } else {
                edge_middle(o1, x, m);
                outer_corner(o2, x, (3 * m + 1) / 2);
                outer_corner(o3, x, (3 * m + 3) / 2);
            }
            MeshTriangle* wall = side == 0 ? wall_b : wall_c;
            if (side == 0) {
                wall[3 * m] = flat_triangle(i1, o2, o1);
                wall[3 * m + 1] = flat_triangle(i1, i2, o2);
                wall[3 * m + 2] = flat_triangle(i2, o3, o2);
            } else {
                wall[3 * m] = flat_triangle(i1, o1, o2);
                wall[3 * m + 1] = flat_triangle(i1, o2, i2);
                wall[3 * m + 2] = flat_triangle(i2, o2, o3);
            }
        }
    }
}

// Merging the surfaces into the list: a run is a surface and how much of it
// has been issued.
struct Run {
    const MeshTriangle* triangles;
    int count;
    int next;
};

static void issue(Run& run, int n)
{
    for (int i = 0; i < n && run.next < run.count; ++i) ring_triangles[ring_count++] = run.triangles[run.next++];
}

static void issue_interleaved(Run& first, Run& second)
{
    while (first.next < first.count || second.next < second.count) {
        issue(first, 1);
        issue(second, 1);
    }
}

void build_ring()
{
    build_faces();
    build_walls_and_lips();
    build_floor();
    build_groove_walls();

    Run run_d = {face_d, 36, 0}, run_a = {face_a, 36, 0}, run_inner = {inner_wall, 36, 0};
    Run run_lip_a = {lip_a, 42, 0}, run_lip_d = {lip_d, 42, 0};
    Run run_floor = {groove_floor, 24, 0}, run_b = {wall_b, 36, 0}, run_c = {wall_c, 36, 0};
    ring_count = 0;
    issue(run_d, 13);
    issue(run_lip_a, 24);
    issue_interleaved(run_a, run_d);
    issue(run_inner, 36);
    issue_interleaved(run_lip_a, run_lip_d);
    issue(run_floor, 24);
    issue_interleaved(run_b, run_c);

    // Texture: box projection, classes sending exact y/z ties to y.
    BoxProjection box = {{0, 0, 0},
                         {0, 0, 0},
                         {
                             {box_nz, box_py},  // +x
                             {box_pz, box_py},  // -x
                             {box_nz, box_nx},  // +y
                             {box_pz, box_nx},  // -y
                             {box_py, box_nx},  // +z
                             {box_ny, box_nx},  // -z
                         },
                         {1, 2, 0},
                         1e-5f};
    box_from_bounds(box, ring_triangles, ring_count);
    project_texture(box, ring_triangles, ring_count);
}

Mesh ring_mesh() { return {ring_triangles, ring_count, GL_POLYGON}; }
