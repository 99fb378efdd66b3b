// mesh_rules.h: the rules every mesh builder shares.
//
// Called by the builders (mesh_ring.cpp, mesh_wheel.cpp, mesh_star.cpp,
// mesh_globe.cpp, mesh_band.cpp) while they fill their global triangle arrays
// at start-up, and by the tests. Pure arithmetic on caller-owned data: no
// global state, no allocation, nothing that can fail (a degenerate triangle
// simply gets a zero face normal).
//
//   face normal    unit normal of a triangle from its winding (v0, v1, v2)
//   flat           every vertex carries its triangle's face normal
//   sum rule       smooth normal at a vertex = normalised sum of the unit face
//                  normals of all triangles of the same smoothing group that
//                  contain that position, each triangle once, unweighted
//   box projection texture coordinate along a signed axis:
//                  0.5 +/- 0.999 * (coordinate - centre) / extent,
//                  the triangle classed by the largest component of its face
//                  normal (+x, -x, +y, -y, +z, -z) and a per-mesh table giving
//                  the signed axes that feed s and t for each class
#pragma once

#include "geometry/mesh.h"

// Two positions closer than this on every axis are the same corner.
const float position_epsilon = 1e-5f;

// Small vector helpers on float[3].
void vec_set(float out[3], float x, float y, float z);
void vec_copy(float out[3], const float a[3]);
void vec_sub(float out[3], const float a[3], const float b[3]);
void vec_cross(float out[3], const float a[3], const float b[3]);
float vec_dot(const float a[3], const float b[3]);
void vec_normalise(float v[3]);  // leaves a zero vector zero
bool same_position(const float a[3], const float b[3]);

// Unit normal of (v0, v1, v2) by the right-hand rule: counter-clockwise seen
// from the side it points to.
void face_normal(const MeshTriangle& triangle, float out[3]);

// A triangle with the given corners in that order, every vertex carrying the
// face normal, texture coordinates (0, 0) until the projection runs.
MeshTriangle flat_triangle(const float a[3], const float b[3], const float c[3]);

// The sum rule over triangles[0 .. count-1]. group[i] is the smoothing group of
// triangle i; triangles with a negative group are left untouched (flat), and
// only triangles of the same group contribute to each other.
void smooth_normals(MeshTriangle* triangles, int count, const int* group);

// Signed axes, also used as the six triangle classes.
enum BoxAxis { box_px, box_nx, box_py, box_ny, box_pz, box_nz };

struct BoxProjection {
    float centre[3];
    float extent[3];
    BoxAxis table[6][2];  // [class] -> {axis feeding s, axis feeding t}
    // Tie rule: axes are considered in tie_order; a later axis wins only when
    // its component exceeds the current best by more than tie_epsilon, so
    // (near-)ties go to the axis listed first.
    int tie_order[3];
    float tie_epsilon;
};

// Centre and extent of the bounding box of the triangles' positions.
void box_from_bounds(BoxProjection& box, const MeshTriangle* triangles, int count);

// The class (a BoxAxis) of a face normal under the box's tie rule.
BoxAxis box_class(const BoxProjection& box, const float normal[3]);

// 0.5 +/- 0.999 * (p[axis] - centre) / extent for one signed axis.
float box_value(const BoxProjection& box, BoxAxis axis, const float position[3]);

// Sets every vertex's texture coordinate from its triangle's class.
void project_texture(const BoxProjection& box, MeshTriangle* triangles, int count);
