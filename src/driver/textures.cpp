// Placeholder until the texture set lands: every id stays 0.
#include "driver/textures.h"

GLuint tex_cloud1, tex_title, tex_title_light, tex_circle, tex_ramka;
GLuint tex_greet1, tex_greet2, tex_greet3, tex_greet4, tex_greet5, tex_greet6, tex_greet7;
GLuint tex_cameo, tex_dmove, tex_chaos, tex_m4, tex_notice, tex_thebeauty;
GLuint tex_startmove, tex_veryslow, tex_welove, tex_sigil, tex_japan, tex_blob, tex_village;

void load_textures() {}
