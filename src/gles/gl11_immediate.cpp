// gl11_immediate.cpp: glBegin/glEnd and the current values of our OpenGL 1.1
// layer.
//
// Colour, normal and texture coordinate are current values, set inside or
// outside glBegin/glEnd and kept across them. Each vertex is transformed to
// clip coordinates (projection times model-view) and, with lighting on, lit
// at its eye position with the current normal and colour; without lighting
// its colour is the current colour clamped to [0, 1]. At glEnd the primitive
// is split into triangles: a quad (v0, v1, v2, v3) into (v0, v1, v3) and
// (v1, v2, v3), the diagonal Mesa draws (both end on the quad's provoking
// vertex), a polygon (convex) into the fan (v0, vi, vi+1), triangles as
// they are. With flat shading every vertex of a primitive takes the colour of
// its provoking vertex: the last of a triangle or quad, the first of a
// polygon; only that vertex is lit. Triangles go into the batch
// (gl11_draw.cpp). Modes other than triangles, quads and polygons, and
// vertices outside glBegin/glEnd, draw nothing. Main thread (the context's).
#include "gles/gl11_internal.h"

float gl11_current_colour[4], gl11_current_normal[3], gl11_current_st[2];

namespace {

GLenum mode = 0;
bool inside = false;
std::vector<Gl11Vertex> primitive;  // the vertices since glBegin

bool is_provoking(std::size_t index)
{
    switch (mode) {
    case GL_TRIANGLES: return index % 3 == 2;
    case GL_QUADS: return index % 4 == 3;
    case GL_POLYGON: return index == 0;
    default: return true;
    }
}

void clamp_colour(const float* from, float* to)
{
    for (int i = 0; i < 4; ++i) to[i] = from[i] < 0.0f ? 0.0f : (from[i] > 1.0f ? 1.0f : from[i]);
}

void emit(const Gl11Vertex& a, const Gl11Vertex& b, const Gl11Vertex& c, const Gl11Vertex* flat_from)
{
    const std::size_t at = gl11_batch.size();
    gl11_batch.push_back(a);
    gl11_batch.push_back(b);
    gl11_batch.push_back(c);
    if (flat_from)
        for (std::size_t k = at; k < at + 3; ++k)
            for (int i = 0; i < 4; ++i) gl11_batch[k].colour[i] = flat_from->colour[i];
}

}  // namespace

void gl11_immediate_reset()
{
    mode = 0;
    inside = false;
    primitive.clear();
    const float white[4] = {1, 1, 1, 1};
    for (int i = 0; i < 4; ++i) gl11_current_colour[i] = white[i];
    gl11_current_normal[0] = gl11_current_normal[1] = 0.0f;
    gl11_current_normal[2] = 1.0f;
    gl11_current_st[0] = gl11_current_st[1] = 0.0f;
}

extern "C" {

void gl11_begin(unsigned int m)
{
    mode = m;
    inside = true;
    primitive.clear();
}

void gl11_vertex3f(float x, float y, float z)
{
    if (!inside) return;
    Gl11Vertex v;
    const float* p = gl11_modelview_projection().m;
    for (int i = 0; i < 4; ++i) v.clip[i] = x * p[i] + y * p[4 + i] + z * p[8 + i] + p[12 + i];
    v.st[0] = gl11_current_st[0];
    v.st[1] = gl11_current_st[1];
    if (!gl11_lighting_on) {
        clamp_colour(gl11_current_colour, v.colour);
    } else if (!gl11_flat || is_provoking(primitive.size())) {
        const float* m = gl11_top_modelview().m;
        float eye[3];
        for (int i = 0; i < 3; ++i) eye[i] = x * m[i] + y * m[4 + i] + z * m[8 + i] + m[12 + i];
        const float* r = gl11_normal_matrix();
        const float* n = gl11_current_normal;
        float normal[3];
        for (int i = 0; i < 3; ++i) normal[i] = n[0] * r[i * 3] + n[1] * r[i * 3 + 1] + n[2] * r[i * 3 + 2];
        gl11_light_vertex(eye, normal, gl11_current_colour, v.colour);
    } else {
        v.colour[0] = v.colour[1] = v.colour[2] = v.colour[3] = 0.0f;  // takes the provoking vertex's
    }
    primitive.push_back(v);
}

void gl11_vertex2f(float x, float y) { gl11_vertex3f(x, y, 0.0f); }

void gl11_end()
{
    if (!inside) return;
    inside = false;
    const std::vector<Gl11Vertex>& p = primitive;
    const std::size_t n = p.size();
    if (mode == GL_TRIANGLES) {
        for (std::size_t i = 0; i + 2 < n; i += 3) emit(p[i], p[i + 1], p[i + 2], gl11_flat ? &p[i + 2] : nullptr);
    } else if (mode == GL_QUADS) {
        for (std::size_t i = 0; i + 3 < n; i += 4) {
            const Gl11Vertex* flat_from = gl11_flat ? &p[i + 3] : nullptr;
            emit(p[i], p[i + 1], p[i + 3], flat_from);
            emit(p[i + 1], p[i + 2], p[i + 3], flat_from);
        }
    } else if (mode == GL_POLYGON) {
        for (std::size_t i = 1; i + 1 < n; ++i) emit(p[0], p[i], p[i + 1], gl11_flat ? &p[0] : nullptr);
    }
    primitive.clear();
}

void gl11_normal3f(float x, float y, float z)
{
    gl11_current_normal[0] = x;
    gl11_current_normal[1] = y;
    gl11_current_normal[2] = z;
}

void gl11_tex_coord2f(float s, float t)
{
    gl11_current_st[0] = s;
    gl11_current_st[1] = t;
}

void gl11_color4f(float r, float g, float b, float a)
{
    gl11_current_colour[0] = r;
    gl11_current_colour[1] = g;
    gl11_current_colour[2] = b;
    gl11_current_colour[3] = a;
}

void gl11_color3f(float r, float g, float b) { gl11_color4f(r, g, b, 1.0f); }

void gl11_color4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    gl11_color4f(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

void gl11_color3ub(unsigned char r, unsigned char g, unsigned char b) { gl11_color4ub(r, g, b, 255); }

}  // extern "C"
