// The PNG room (platform/png/), over libpng: PNG files into OpenGL textures
// (png_texture.h, this header) and RGBA pixels into PNG files for the tests
// and tools (png_write.h).
//
// png_texture.h: PNG files into OpenGL textures, one call per image.
//
// Main thread, with a current OpenGL context. A file that cannot be opened, is
// not a PNG, fails to decode or is larger than the context's biggest texture
// gives 0; nothing is printed and no texture name is left behind.
//
// What a texture holds: the file's own alpha is dropped, greyscale and palette
// images become RGB, 16-bit samples keep their high byte, interlaced files are
// read whole. A side that is not a power of two is scaled up (bilinear) to the
// next power of two. Then the alpha mode decides the texture:
//   png_solid   -> RGB, 3 components (OpenGL reads alpha as 1)
//   png_stencil -> RGBA, alpha 0 where red, green and blue all equal the
//                  stencil colour, 255 elsewhere
//   png_blend3  -> RGBA, alpha (red + green + blue) / 3, integer division
// Alpha is decided on the file's values; the optional gamma correction
// (VIEWING_GAMMA, see docs/music-and-images.md, "Gamma") then changes the colour
// only. The file's first row is the texture's first row (t = 0).
#pragma once

#include <GL/gl.h>

constexpr int png_solid = -1;
constexpr int png_stencil = 0;
constexpr int png_blend3 = 3;

// The colour that png_stencil makes transparent; black until set. Written on
// the main thread before loading.
void png_set_stencil_colour(unsigned char red, unsigned char green, unsigned char blue);

// Creates a texture name, binds it to GL_TEXTURE_2D, sets GL_TEXTURE_WRAP_S and
// GL_TEXTURE_WRAP_T to wrap and the two filters, uploads the image as level 0
// (no mipmaps) and returns the name, still bound; 0 on any failure, with the
// binding left as it was.
GLuint png_load_texture(const char* path, int alpha_mode, GLint wrap, GLint min_filter, GLint mag_filter);
