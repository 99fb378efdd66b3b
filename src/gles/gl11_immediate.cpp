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
// they are; each vertex goes into the batch once, the triangles as indices
// (gl11_draw.cpp). With flat shading every vertex of a primitive takes the
// colour of its provoking vertex: the last of a triangle or quad, the first
// of a polygon; only that vertex is lit. A triangle, quad or polygon whose
// vertices all have one colour gets the one-colour flag on its vertices
// (see gl11_draw.cpp). Modes other than triangles, quads and polygons, and
// vertices outside glBegin/glEnd, draw nothing. Main thread (the context's).
#include "gles/gl11_internal.h"

float gl11_current_colour[4], gl11_current_normal[3], gl11_current_st[2];

namespace {

GLenum mode = 0;
bool inside = false;
std::vector<Gl11Vertex> primitive;  // the vertices since glBegin
std::vector<std::uint16_t> fan;     // a polygon's triangles, as indices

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

// Puts vertices p[first .. first + count) into the batch once each, with
// the triangles given as indices into them. With flat shading every vertex
// takes the colour of p[provoking]; the group is marked alike when all its
// colours are equal.
void emit(const Gl11Vertex* p, std::size_t count, const Gl11Vertex* provoking, const std::uint16_t* triangles,
          std::size_t triangle_indices)
{
    if (gl11_batch.size() + count > gl11_batch_limit) gl11_flush_batch();
    const std::size_t at = gl11_batch.size();
    gl11_batch.insert(gl11_batch.end(), p, p + count);
    Gl11Vertex* v = &gl11_batch[at];
    if (provoking)
        for (std::size_t k = 0; k < count; ++k)
            for (int i = 0; i < 4; ++i) v[k].colour[i] = provoking->colour[i];
    bool alike = true;
    for (std::size_t k = 1; k < count; ++k)
        for (int i = 0; i < 4; ++i) alike = alike && v[k].colour[i] == v[0].colour[i];
    for (std::size_t k = 0; k < count; ++k) v[k].one_colour = alike ? 1.0f : 0.0f;
    if (alike) ++gl11_batch_alike;
    for (std::size_t k = 0; k < triangle_indices; ++k)
        gl11_indices.push_back(static_cast<std::uint16_t>(at + triangles[k]));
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
        static const std::uint16_t triangle[3] = {0, 1, 2};
        for (std::size_t i = 0; i + 2 < n; i += 3) emit(&p[i], 3, gl11_flat ? &p[i + 2] : nullptr, triangle, 3);
    } else if (mode == GL_QUADS) {
        static const std::uint16_t quad[6] = {0, 1, 3, 1, 2, 3};
        for (std::size_t i = 0; i + 3 < n; i += 4) emit(&p[i], 4, gl11_flat ? &p[i + 3] : nullptr, quad, 6);
    } else if (mode == GL_POLYGON && n >= 3 && n <= gl11_batch_limit) {
        fan.clear();
        for (std::size_t i = 1; i + 1 < n; ++i) {
            fan.push_back(0);
            fan.push_back(static_cast<std::uint16_t>(i));
            fan.push_back(static_cast<std::uint16_t>(i + 1));
        }
        emit(p.data(), n, gl11_flat ? &p[0] : nullptr, fan.data(), fan.size());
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
