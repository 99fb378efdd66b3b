// mesh_wheel.cpp: two perforated plates crossed along the x axis, like the
// blades of a paddle wheel.
//
// build_wheel, called once by build_meshes at start-up, generates the 128 flat
// triangles into wheel_triangles; wheel_mesh hands them out (GL_POLYGON).
// Nothing here can fail.
//
// Each plate is 0.2 thick and has, in its own coordinates (x, L) with L along
// its long axis, the outline of an 8 x 28 rectangle with one hole: two 6 x 11
// windows joined by a 4 x 2 passage, which leaves a 1 x 2 tab sticking in from
// each long side. The first plate lies in the xz plane (y from -0.2 to 0), its
// long axis shifted by -0.0857763 in z; the second lies in the xy plane, its
// thickness starting at that same z. The two plates share no vertex.
#include "geometry/mesh_rules.h"

static const float plate_shift = 0.0857763f;
static const float plate_thickness = 0.2f;

static const int wheel_size = 128;
static MeshTriangle wheel_triangles[wheel_size];  // written by build_wheel only
static int wheel_count;                           // written by build_wheel only

// Outline corners in plate coordinates (x, L): the hole contour (0-11), which
// runs clockwise, then the outer rectangle (12-15), counter-clockwise.
static const float outline[16][2] = {
    {-2, 1},  {-3, 1},   {-3, 12}, {3, 12},  {3, 1},   {2, 1},    {2, -1},  {3, -1},
    {3, -12}, {-3, -12}, {-3, -1}, {-2, -1}, {-4, 14}, {-4, -14}, {4, -14}, {4, 14},
};

// The frame (rectangle less hole) as 16 triangles, counter-clockwise in
// (x, L): the two end strips, then the left side (long strip and tab), then
// its mirror image on the right.
static const int frame[16][3] = {
    {12, 2, 3},  {12, 3, 15},                           // L = 12 to 14
    {13, 14, 8}, {13, 8, 9},                            // L = -14 to -12
    {13, 9, 10}, {13, 10, 1}, {13, 1, 12}, {12, 1, 2},  // x = -4 to -3
    {10, 11, 0}, {10, 0, 1},                            // left tab
    {14, 7, 8},  {14, 4, 7},  {14, 15, 4}, {15, 3, 4},  // x = 3 to 4
    {7, 5, 6},   {7, 4, 5},                             // right tab
};

// Corner c of plate p on side s (0 the first side, 1 the second).
static void plate_corner(float out[3], int plate, int side, int corner)
{
    float x = outline[corner][0], along = outline[corner][1];
    if (plate == 0)
        vec_set(out, x, side == 0 ? 0.0f : -plate_thickness, along - plate_shift);
    else
        vec_set(out, x, along, side == 0 ? -plate_shift : -plate_shift + plate_thickness);
}

// The wall along the edge from corner p to corner q: (p first, q first,
// q second), (p first, q second, p second). It faces to the right of the
// direction of travel, away from the material on both contours.
static void issue_wall(int plate, int p, int q)
{
    float p1[3], q1[3], p2[3], q2[3];
    plate_corner(p1, plate, 0, p);
    plate_corner(q1, plate, 0, q);
    plate_corner(p2, plate, 1, p);
    plate_corner(q2, plate, 1, q);
    wheel_triangles[wheel_count++] = flat_triangle(p1, q1, q2);
    wheel_triangles[wheel_count++] = flat_triangle(p1, q2, p2);
}

// One plate: the twelve hole walls, the four outer walls, then the face on the
// first side (the frame wound clockwise in (x, L), so it faces away from the
// plate's middle) and the face on the second side (counter-clockwise).
static void issue_plate(int plate)
{
    for (int c = 0; c < 12; ++c) issue_wall(plate, c, (c + 1) % 12);
    for (int c = 0; c < 4; ++c) issue_wall(plate, 12 + c, 12 + (c + 1) % 4);
    for (int side = 0; side < 2; ++side)
        for (const int* t : frame) {
            float a[3], b[3], c[3];
            plate_corner(a, plate, side, t[0]);
            plate_corner(b, plate, side, t[1]);
            plate_corner(c, plate, side, t[2]);
            wheel_triangles[wheel_count++] = side == 0 ? flat_triangle(a, c, b) : flat_triangle(a, b, c);
        }
}

void build_wheel()
{
    wheel_count = 0;
    issue_plate(0);
    issue_plate(1);

    BoxProjection box = {{0, 0, 0},
                         {0, 0, 0},
                         {
                             {box_pz, box_ny},  // +x
                             {box_nz, box_ny},  // -x
                             {box_nx, box_pz},  // +y
                             {box_px, box_pz},  // -y
                             {box_nx, box_ny},  // +z
                             {box_px, box_ny},  // -z
                         },
                         {0, 1, 2},
                         0.0f};
    box_from_bounds(box, wheel_triangles, wheel_count);
    project_texture(box, wheel_triangles, wheel_count);
}

Mesh wheel_mesh() { return {wheel_triangles, wheel_count, GL_POLYGON}; }
