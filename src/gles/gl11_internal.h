// gl11_internal.h: the state shared by the files of our OpenGL 1.1 layer.
//
// Everything here belongs to the thread whose context is current (see
// gl11.h). Only the layer's own files include this header.
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gles/gl11.h"
#include "gles/gl11_constants.h"

// A 4x4 matrix, column by column as OpenGL stores it: m[column * 4 + row].
struct Gl11Matrix {
    float m[16];
};

// One vertex as drawn: clip coordinates, the final (lit, clamped) colour,
// the texture coordinate, and a flag, 1 when all vertices of its primitive
// (triangle, quad, polygon) have one colour (else 0): the shader then takes
// that colour exactly instead of interpolating it.
struct Gl11Vertex {
    float clip[4];
    float colour[4];
    float st[2];
    float one_colour;
};

// Matrices (gl11_matrix.cpp).
extern std::vector<Gl11Matrix> gl11_modelview, gl11_projection;  // stacks, current on top
extern GLenum gl11_matrix_mode_now;
const Gl11Matrix& gl11_top_modelview();
const Gl11Matrix& gl11_modelview_projection();  // projection times model-view, cached
void gl11_matrix_reset();
// The upper 3x3 of the model-view's inverse transpose, row by row (cached):
// what a normal is multiplied by.
const float* gl11_normal_matrix();

// Lighting (gl11_lighting.cpp).
extern bool gl11_lighting_on, gl11_colour_material_on, gl11_normalize_on;
extern bool gl11_light_on[8];
extern GLenum gl11_colour_material_face, gl11_colour_material_mode;
extern bool gl11_flat;
void gl11_lighting_reset();
// The lit colour of a vertex at eye position eye (x, y, z) with eye normal n
// and current colour colour, clamped to [0, 1].
void gl11_light_vertex(const float* eye, const float* n, const float* colour, float* out);

// Current values (gl11_immediate.cpp).
extern float gl11_current_colour[4], gl11_current_normal[3], gl11_current_st[2];
void gl11_immediate_reset();

// Textures (gl11_texture.cpp).
extern GLuint gl11_bound_texture;
extern bool gl11_texture_2d_on;
// The texture drawn with now: the bound one when texturing is on and it is
// complete, else 0 (untextured). clamp_st says its coordinates are clamped
// to [0, 1] (GL_CLAMP).
GLuint gl11_effective_texture(bool* clamp_st);
void gl11_texture_reset();
bool gl11_texture_border_supported();

// Drawing (gl11_draw.cpp).
extern std::vector<Gl11Vertex> gl11_batch;
extern std::vector<std::uint16_t> gl11_indices;  // three per triangle, into gl11_batch
extern std::size_t gl11_batch_alike;             // primitives of one colour in the batch
constexpr std::size_t gl11_batch_limit = 65535;  // vertices a batch may hold (16-bit indices)
extern bool gl11_batch_textured_valid;
void gl11_draw_reset();
// Draws what was collected with the current state, if anything.
void gl11_flush_batch();
// Called before a state the rasteriser sees changes: draws what was collected.
inline void gl11_before_change()
{
    if (!gl11_batch.empty()) gl11_flush_batch();
}
int gl11_light_model_two_side();
