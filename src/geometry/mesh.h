// mesh.h: the five fixed meshes and the one rule that draws them.
//
// A mesh is an immutable list of triangles; a triangle holds three vertices in
// a fixed order (under flat shading the order decides the shade), each a
// normal, a texture coordinate and a position, single precision, nothing shared
// between triangles. build_meshes() generates every mesh from its rules once at
// start-up (main thread, before the first frame; calling it again does
// nothing); the mesh_* calls then replay them in immediate mode, one begin/end
// pair per triangle, normal, texture coordinate and vertex per vertex, binding
// no texture and changing no colour, matrix, enable or shade model.
#pragma once

#include <GL/gl.h>

struct MeshVertex {
    float normal[3];
    float texcoord[2];
    float position[3];
};

struct MeshTriangle {
    MeshVertex v[3];
};

struct Mesh {
    const MeshTriangle* triangles;
    int count;
    GLenum mode;  // GL_POLYGON or GL_TRIANGLES
};

void build_meshes();

// One builder per mesh, each in its own file (mesh_<name>.cpp); build_meshes
// calls them in turn.
void build_ring();
void build_wheel();
void build_star();
void build_globe();
void build_band();

// The generated lists, valid after build_meshes (for tests and tools).
Mesh ring_mesh();
Mesh wheel_mesh();
Mesh star_mesh();
Mesh globe_mesh();
Mesh band_mesh();

void draw_mesh(const Mesh& mesh);

void mesh_ring();
void mesh_wheel();
void mesh_star();
void mesh_globe();
void mesh_band();
