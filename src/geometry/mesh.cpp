// mesh.cpp: the drawing rule shared by the five meshes. See mesh.h.
#include "geometry/mesh.h"

void build_meshes()
{
    static bool built = false;
    if (built) return;
    build_ring();
    build_wheel();
    build_star();
    build_globe();
    build_band();
    built = true;
}

void draw_mesh(const Mesh& mesh)
{
    for (int i = 0; i < mesh.count; ++i) {
        const MeshTriangle& triangle = mesh.triangles[i];
        glBegin(mesh.mode);
        for (const MeshVertex& vertex : triangle.v) {
            glNormal3f(vertex.normal[0], vertex.normal[1], vertex.normal[2]);
            glTexCoord2f(vertex.texcoord[0], vertex.texcoord[1]);
            glVertex3f(vertex.position[0], vertex.position[1], vertex.position[2]);
        }
        glEnd();
    }
}

void mesh_ring() { draw_mesh(ring_mesh()); }
void mesh_wheel() { draw_mesh(wheel_mesh()); }
void mesh_star() { draw_mesh(star_mesh()); }
void mesh_globe() { draw_mesh(globe_mesh()); }
void mesh_band() { draw_mesh(band_mesh()); }
