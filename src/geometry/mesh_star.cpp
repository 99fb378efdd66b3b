// mesh_star.cpp: the flat star of the greetings scene, 144 triangles, each
// drawn as its own GL_POLYGON.
//
// Five separate prisms 1 thick lying on the xy plane: an octagonal plate of
// circumradius sqrt(37) in the middle and four heptagonal arms of circumradius
// 3 whose outer tips reach 13 from the centre along +x, -y, -x and +y, in that
// order. Each prism is a fan-triangulated bottom cap, the side walls, then a
// fan-triangulated top cap. The first vertex of every triangle carries the
// triangle's face normal, so under flat shading the star is lit flat; the top
// corners of the walls carry the walls' smoothed normal, which no flat shade
// uses.
//
// build_star() is called once by build_meshes() at start-up, on the main
// thread; star_mesh() hands the list to mesh_star() and to the tests. Pure
// arithmetic: nothing here can fail.
#include <cmath>

#include "geometry/mesh.h"
#include "geometry/mesh_rules.h"

namespace {

const int star_triangle_count = 144;
const int max_corners = 8;

// The star is centred on (0.0001, 0.0001) and spans z from -0.0001 to 0.9999.
const double offset_x = 0.0001;
const double offset_y = 0.0001;
const double bottom_z = -0.0001;
const double thickness = 1.0;

// The modelled star is not quite level: it is tilted about its x axis by
// 2^-24 radians, so every z drops by 2^-24 per unit of y.
const double tilt = 1.0 / 16777216.0;

const double plate_radius = 6.0827625302982196;  // sqrt(37)
const double arm_radius = 3.0;
const double arm_centre = 10.0;  // arm tip at 10 + 3 = 13

// Reach of the whole star from its centre along x and y.
const double star_reach = arm_centre + arm_radius;

}  // namespace

// The generated list; written by build_star once at start-up, read afterwards.
static MeshTriangle star_triangles[star_triangle_count];

static double degrees(double value) { return value * 3.14159265358979323846 / 180.0; }

// A point of the star given in its own level frame (centred on the origin,
// level = 0 on the bottom, 1 on the top), placed where the mesh keeps it.
static void star_point(float out[3], double x, double y, int level)
{
    out[0] = static_cast<float>(x + offset_x);
    out[1] = static_cast<float>(y + offset_y);
    out[2] = static_cast<float>(bottom_z + thickness * level - tilt * y);
}

// Corners of one prism outline, counter-clockwise seen from +z: n corners on
// a circle of radius r about (cx, cy), corner 0 at angle `start` (degrees),
// the whole outline then turned about the star's centre by `turn` degrees.
struct Outline {
    int n;
    double centre[2];
    double corner[max_corners][2];
};

static Outline make_outline(int n, double r, double cx, double cy, double turn)
{
    Outline outline = {};
    outline.n = n;
    double c = std::cos(degrees(turn)), s = std::sin(degrees(turn));
    outline.centre[0] = c * cx - s * cy;
    outline.centre[1] = s * cx + c * cy;
    for (int k = 0; k < n; ++k) {
        double a = degrees(360.0 * k / n);
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        outline.corner[k][0] = c * x - s * y;
        outline.corner[k][1] = s * x + c * y;
    }
    return outline;
}

// Issues one prism at star_triangles[first ...]: n bottom-cap triangles, 2n
// walls, n top-cap triangles. Returns the index after the last one.
static int add_prism(const Outline& outline, int first, int* groups, int group)
{
    int n = outline.n;
    float centre_bottom[3], centre_top[3];
    float bottom[max_corners][3], top[max_corners][3];
    star_point(centre_bottom, outline.centre[0], outline.centre[1], 0);
    star_point(centre_top, outline.centre[0], outline.centre[1], 1);
    for (int k = 0; k < n; ++k) {
        star_point(bottom[k], outline.corner[k][0], outline.corner[k][1], 0);
        star_point(top[k], outline.corner[k][0], outline.corner[k][1], 1);
    }

    int index = first;
    const float down[3] = {0.0f, 0.0f, -1.0f};
    const float up[3] = {0.0f, 0.0f, 1.0f};
    for (int k = 0; k < n; ++k) {
        MeshTriangle& triangle = star_triangles[index];
        triangle = flat_triangle(centre_bottom, bottom[(k + 1) % n], bottom[k]);
        for (MeshVertex& vertex : triangle.v) vec_copy(vertex.normal, down);
        groups[index++] = -1;
    }
    for (int k = 0; k < n; ++k) {
        int next = (k + 1) % n;
        star_triangles[index] = flat_triangle(bottom[k], top[next], top[k]);
        groups[index++] = group;
        star_triangles[index] = flat_triangle(bottom[k], bottom[next], top[next]);
        groups[index++] = group;
    }
    for (int k = 0; k < n; ++k) {
        MeshTriangle& triangle = star_triangles[index];
        triangle = flat_triangle(centre_top, top[k], top[(k + 1) % n]);
        for (MeshVertex& vertex : triangle.v) vec_copy(vertex.normal, up);
        groups[index++] = -1;
    }
    return index;
}

void build_star()
{
    int groups[star_triangle_count];
    int count = 0;
    // The centre plate (corner 0 on +x), then the arm on +x (corner 0 at its
    // outer tip) turned by 0°, -90°, -180° and -270° about the star's centre.
    count = add_prism(make_outline(8, plate_radius, 0.0, 0.0, 0.0), count, groups, 0);
    for (int arm = 0; arm < 4; ++arm)
        count = add_prism(make_outline(7, arm_radius, arm_centre, 0.0, -90.0 * arm), count, groups, 1 + arm);

    // The walls of each prism form one smoothing group; then every wall
    // corner on the bottom gets its triangle's face normal back, so the first
    // vertex of every wall triangle carries the face normal.
    smooth_normals(star_triangles, count, groups);
    for (int i = 0; i < count; ++i) {
        if (groups[i] < 0) continue;
        float normal[3];
        face_normal(star_triangles[i], normal);
        for (MeshVertex& vertex : star_triangles[i].v)
            if (vertex.position[2] < 0.5f) vec_copy(vertex.normal, normal);
    }

    // Texture projection onto the box of the star as modelled (level, 26
    // across, 1 thick).
    BoxProjection box = {{0, 0, 0},
                         {0, 0, 0},
                         {
                             {box_py, box_pz},  // +x
                             {box_ny, box_pz},  // -x
                             {box_nx, box_pz},  // +y
                             {box_px, box_pz},  // -y
                             {box_px, box_py},  // +z
                             {box_nx, box_py},  // -z
                         },
                         {0, 1, 2},
                         0.0f};
    vec_set(box.centre, static_cast<float>(offset_x), static_cast<float>(offset_y),
            static_cast<float>(bottom_z + 0.5 * thickness));
    vec_set(box.extent, static_cast<float>(2.0 * star_reach), static_cast<float>(2.0 * star_reach),
            static_cast<float>(thickness));
    project_texture(box, star_triangles, count);
}

Mesh star_mesh() { return {star_triangles, star_triangle_count, GL_POLYGON}; }
