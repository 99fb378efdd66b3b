// textures.cpp: loads the 25 images of the data folder's imgz/ into the tex_<name> textures.
//
// load_textures runs on the main thread at start-up, with the context
// current (and in the web page again once a lost WebGL context is
// restored). An image that fails to load leaves its id 0 and loading goes
// on; nothing is reported.
#include "state/textures.h"

#include "platform/data/data_folder.h"
#include "platform/png/png_texture.h"

// Written by load_textures only, then only read (main thread).
GLuint tex_cloud1, tex_title, tex_title_light, tex_circle, tex_ramka;
GLuint tex_greet1, tex_greet2, tex_greet3, tex_greet4, tex_greet5, tex_greet6, tex_greet7;
GLuint tex_cameo, tex_dmove, tex_chaos, tex_m4, tex_notice, tex_thebeauty;
GLuint tex_startmove, tex_veryslow, tex_welove, tex_sigil, tex_japan, tex_blob, tex_village;

// path is inside the data folder (platform/data/data_folder.h).
static GLuint load(const char* path, int alpha_mode, GLint wrap)
{
    return png_load_texture(data_file(path).c_str(), alpha_mode, wrap, GL_LINEAR, GL_LINEAR);
}

void load_textures()
{
    png_set_stencil_colour(0, 0, 0);
    tex_cloud1 = load("imgz/cloud1.png", png_solid, GL_REPEAT);
    tex_title = load("imgz/title.png", png_stencil, GL_REPEAT);
    tex_title_light = load("imgz/title_light.png", png_stencil, GL_REPEAT);
    tex_circle = load("imgz/circle.png", png_stencil, GL_REPEAT);
    tex_ramka = load("imgz/ramka.png", png_stencil, GL_REPEAT);
    tex_greet1 = load("imgz/greet1.png", png_stencil, GL_REPEAT);
    tex_greet2 = load("imgz/greet2.png", png_stencil, GL_REPEAT);
    tex_greet3 = load("imgz/greet3.png", png_stencil, GL_REPEAT);
    tex_greet4 = load("imgz/greet4.png", png_stencil, GL_REPEAT);
    tex_greet5 = load("imgz/greet5.png", png_stencil, GL_REPEAT);
    tex_greet6 = load("imgz/greet6.png", png_stencil, GL_REPEAT);
    tex_greet7 = load("imgz/greet7.png", png_stencil, GL_REPEAT);
    tex_cameo = load("imgz/cameo.png", png_stencil, GL_REPEAT);
    tex_dmove = load("imgz/dmove.png", png_stencil, GL_REPEAT);
    tex_chaos = load("imgz/chaos.png", png_stencil, GL_REPEAT);
    tex_m4 = load("imgz/m4.png", png_solid, GL_CLAMP);
    tex_notice = load("imgz/notice.png", png_stencil, GL_REPEAT);
    tex_thebeauty = load("imgz/thebeauty.png", png_stencil, GL_REPEAT);
    tex_startmove = load("imgz/startmove.png", png_stencil, GL_REPEAT);
    tex_veryslow = load("imgz/veryslow.png", png_stencil, GL_REPEAT);
    tex_welove = load("imgz/welove.png", png_stencil, GL_REPEAT);
    tex_sigil = load("imgz/sigil.png", png_stencil, GL_REPEAT);
    tex_japan = load("imgz/japan.png", png_solid, GL_REPEAT);
    tex_blob = load("imgz/blob.png", png_blend3, GL_REPEAT);
    tex_village = load("imgz/village.png", png_stencil, GL_REPEAT);
}

int textures_loaded()
{
    const GLuint ids[texture_count] = {tex_cloud1, tex_title,  tex_title_light, tex_circle,    tex_ramka,
                                       tex_greet1, tex_greet2, tex_greet3,      tex_greet4,    tex_greet5,
                                       tex_greet6, tex_greet7, tex_cameo,       tex_dmove,     tex_chaos,
                                       tex_m4,     tex_notice, tex_thebeauty,   tex_startmove, tex_veryslow,
                                       tex_welove, tex_sigil,  tex_japan,       tex_blob,      tex_village};
    int loaded = 0;
    for (GLuint id : ids) loaded += id != 0;
    return loaded;
}
