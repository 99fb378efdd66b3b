// primitives.h: the three drawing primitives every scene uses.
//
// Immediate-mode OpenGL in the current model-view frame, main thread only. None
// touches a matrix, the colour, the material, the shade model or an enable; the
// state they leave (bound texture, texture coordinate, normal) is relied on:
//   draw_quad  -> binds texture, texcoord (0, 1), normal unchanged
//   draw_box   -> binds alt_texture if non-zero else texture, texcoord (lo, hi), normal (-1, 0, 0)
//   draw_prism -> texture and texcoord unchanged, normal (0, 1, 0)
#pragma once

// A textured rectangle in the z = 0 plane facing +z; texture name as a signed
// character, widened with sign extension before it is bound.
void draw_quad(float height, float width, signed char texture);

// A box centred on the origin (with depth 0, a two-sided card); texture names
// as floats, truncated toward zero; alt_texture used only when not 0.
void draw_box(float height, float width, float depth, float texture, float tex_hi, float alt_texture, float tex_lo);

// The fixed hexagonal prism: 24 triangles, smooth sides, flat caps.
void draw_prism();

// Every vertex of the prism lies within this distance of its own origin
// (the farthest, a top corner, at 5.47738), whatever it is turned by.
constexpr float prism_bound_radius = 5.478f;

// For an object left out: the state the draw call leaves (bound texture,
// texture coordinate, normal, as listed above), nothing drawn.
void skip_quad(signed char texture);
void skip_box(float texture, float tex_hi, float alt_texture, float tex_lo);
void skip_prism();
