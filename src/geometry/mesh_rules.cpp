// mesh_rules.cpp: face normals, the sum rule and the box projection shared by
// the mesh builders. See mesh_rules.h. Nothing here can fail.
#include "geometry/mesh_rules.h"

#include <cmath>

void vec_set(float out[3], float x, float y, float z)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void vec_copy(float out[3], const float a[3]) { vec_set(out, a[0], a[1], a[2]); }

void vec_sub(float out[3], const float a[3], const float b[3]) { vec_set(out, a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

void vec_cross(float out[3], const float a[3], const float b[3])
{
    // vec_set takes its components by value, so all three are computed before the first write and
    // out may be the same array as a or b.
    vec_set(out, a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}

float vec_dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void vec_normalise(float v[3])
{
    float length = std::sqrt(vec_dot(v, v));
    // Without this test a zero vector would be divided by zero and turn into NaNs.
    if (length > 0.0f) vec_set(v, v[0] / length, v[1] / length, v[2] / length);
}

bool same_position(const float a[3], const float b[3])
{
    return std::fabs(a[0] - b[0]) <= position_epsilon && std::fabs(a[1] - b[1]) <= position_epsilon &&
        std::fabs(a[2] - b[2]) <= position_epsilon;
}

void face_normal(const MeshTriangle& triangle, float out[3])
{
    float e1[3], e2[3];
    vec_sub(e1, triangle.v[1].position, triangle.v[0].position);
    vec_sub(e2, triangle.v[2].position, triangle.v[0].position);
    // The operand order fixes the facing: corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1), and
    // swapping the edges would flip every normal.
    vec_cross(out, e1, e2);
    vec_normalise(out);
}

MeshTriangle flat_triangle(const float a[3], const float b[3], const float c[3])
{
    MeshTriangle triangle = {};
    vec_copy(triangle.v[0].position, a);
    vec_copy(triangle.v[1].position, b);
    vec_copy(triangle.v[2].position, c);
    float normal[3];
    face_normal(triangle, normal);
    for (MeshVertex& vertex : triangle.v) vec_copy(vertex.normal, normal);
    return triangle;
}

static bool contains_position(const MeshTriangle& triangle, const float p[3])
{
    // Returning at the first match makes a triangle count once in the sum rule, even if two of its
    // corners coincide.
    for (const MeshVertex& vertex : triangle.v)
        if (same_position(vertex.position, p)) return true;
    return false;
}

void smooth_normals(MeshTriangle* triangles, int count, const int* group)
{
    // Face normals come from positions only, so the vertex normals written
    // here never feed back into the sums.
    for (int i = 0; i < count; ++i) {
        if (group[i] < 0) continue;
        for (MeshVertex& vertex : triangles[i].v) {
            float sum[3] = {0.0f, 0.0f, 0.0f};
            for (int j = 0; j < count; ++j) {
                // Triangle i passes this test itself, so a corner shared with no other triangle of
                // its group keeps its plain face normal. Faces (1,0,0) and (0,1,0) meeting at a
                // corner sum to (1,1,0), normalised to about (0.707, 0.707, 0).
                if (group[j] != group[i] || !contains_position(triangles[j], vertex.position)) continue;
                float face[3];
                face_normal(triangles[j], face);
                for (int axis = 0; axis < 3; ++axis) sum[axis] += face[axis];
            }
            vec_normalise(sum);
            vec_copy(vertex.normal, sum);
        }
    }
}

void box_from_bounds(BoxProjection& box, const MeshTriangle* triangles, int count)
{
    // The inverted infinite bounds let the first vertex set both ends; count must be at least 1
    // for a finite box.
    float lo[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF};
    float hi[3] = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    for (int i = 0; i < count; ++i)
        for (const MeshVertex& vertex : triangles[i].v)
            for (int axis = 0; axis < 3; ++axis) {
                lo[axis] = std::fmin(lo[axis], vertex.position[axis]);
                hi[axis] = std::fmax(hi[axis], vertex.position[axis]);
            }
    for (int axis = 0; axis < 3; ++axis) {
        box.centre[axis] = 0.5f * (lo[axis] + hi[axis]);
        box.extent[axis] = hi[axis] - lo[axis];
    }
}

BoxAxis box_class(const BoxProjection& box, const float normal[3])
{
    int best = box.tie_order[0];
    for (int k = 1; k < 3; ++k) {
        int axis = box.tie_order[k];
        // With tie_order {1, 2, 0} and epsilon 1e-5, a normal of (0, 0.7071, 0.7071) stays with y,
        // because z does not exceed it by more than the epsilon.
        if (std::fabs(normal[axis]) > std::fabs(normal[best]) + box.tie_epsilon) best = axis;
    }
    // This relies on BoxAxis listing each axis as a positive, negative pair: (0, 0, -1) gives 2 *
    // 2 + 1 = 5, box_nz. A zero component counts as positive.
    return static_cast<BoxAxis>(2 * best + (normal[best] < 0.0f ? 1 : 0));
}

float box_value(const BoxProjection& box, BoxAxis axis, const float position[3])
{
    int index = axis / 2;
    float sign = (axis % 2 == 0) ? 1.0f : -1.0f;
    // The extent on this axis must not be zero. Positions inside the box map to 0.0005..0.9995;
    // the negative axis mirrors the positive one.
    return 0.5f + sign * 0.999f * (position[index] - box.centre[index]) / box.extent[index];
}

void project_texture(const BoxProjection& box, MeshTriangle* triangles, int count)
{
    for (int i = 0; i < count; ++i) {
        float normal[3];
        face_normal(triangles[i], normal);
        // One class serves all three corners, so a triangle is never split between projections,
        // and smoothed vertex normals have no influence on it.
        BoxAxis shape_class = box_class(box, normal);
        for (MeshVertex& vertex : triangles[i].v) {
            vertex.texcoord[0] = box_value(box, box.table[shape_class][0], vertex.position);
            vertex.texcoord[1] = box_value(box, box.table[shape_class][1], vertex.position);
        }
    }
}
