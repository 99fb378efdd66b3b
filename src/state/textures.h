// textures.h: the texture set: the 25 images of imgz/ as OpenGL textures.
//
// load_textures (main thread, once, with a current OpenGL context) sets the
// stencil colour to black and loads every image with its alpha and wrap mode.
// Each tex_<name> is written once by load_textures and only read afterwards, on
// the main thread; an image that fails to load leaves its id 0.
#pragma once

#include <GL/gl.h>

extern GLuint tex_cloud1, tex_title, tex_title_light, tex_circle, tex_ramka;
extern GLuint tex_greet1, tex_greet2, tex_greet3, tex_greet4, tex_greet5, tex_greet6, tex_greet7;
extern GLuint tex_cameo, tex_dmove, tex_chaos, tex_m4, tex_notice, tex_thebeauty;
extern GLuint tex_startmove, tex_veryslow, tex_welove, tex_sigil, tex_japan, tex_blob, tex_village;

void load_textures();

// How many images there are, and how many of them load_textures made into a
// texture (the ids not 0); main thread, after load_textures.
constexpr int texture_count = 25;
int textures_loaded();
