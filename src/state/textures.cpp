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

namespace {

// Every texture, in the order of loading: its id, its file in the data folder
// (platform/data/data_folder.h), how its alpha is made and its wrap. The one
// list that both loading and counting go through.
struct TextureFile {
    GLuint* id;
    const char* path;
    int alpha_mode;
    GLint wrap;
};
const TextureFile texture_files[] = {
    {&tex_cloud1, "imgz/cloud1.png", png_solid, GL_REPEAT},
    {&tex_title, "imgz/title.png", png_stencil, GL_REPEAT},
    {&tex_title_light, "imgz/title_light.png", png_stencil, GL_REPEAT},
    {&tex_circle, "imgz/circle.png", png_stencil, GL_REPEAT},
    {&tex_ramka, "imgz/ramka.png", png_stencil, GL_REPEAT},
    {&tex_greet1, "imgz/greet1.png", png_stencil, GL_REPEAT},
    {&tex_greet2, "imgz/greet2.png", png_stencil, GL_REPEAT},
    {&tex_greet3, "imgz/greet3.png", png_stencil, GL_REPEAT},
    {&tex_greet4, "imgz/greet4.png", png_stencil, GL_REPEAT},
    {&tex_greet5, "imgz/greet5.png", png_stencil, GL_REPEAT},
    {&tex_greet6, "imgz/greet6.png", png_stencil, GL_REPEAT},
    {&tex_greet7, "imgz/greet7.png", png_stencil, GL_REPEAT},
    {&tex_cameo, "imgz/cameo.png", png_stencil, GL_REPEAT},
    {&tex_dmove, "imgz/dmove.png", png_stencil, GL_REPEAT},
    {&tex_chaos, "imgz/chaos.png", png_stencil, GL_REPEAT},
    {&tex_m4, "imgz/m4.png", png_solid, GL_CLAMP},
    {&tex_notice, "imgz/notice.png", png_stencil, GL_REPEAT},
    {&tex_thebeauty, "imgz/thebeauty.png", png_stencil, GL_REPEAT},
    {&tex_startmove, "imgz/startmove.png", png_stencil, GL_REPEAT},
    {&tex_veryslow, "imgz/veryslow.png", png_stencil, GL_REPEAT},
    {&tex_welove, "imgz/welove.png", png_stencil, GL_REPEAT},
    {&tex_sigil, "imgz/sigil.png", png_stencil, GL_REPEAT},
    {&tex_japan, "imgz/japan.png", png_solid, GL_REPEAT},
    {&tex_blob, "imgz/blob.png", png_blend3, GL_REPEAT},
    {&tex_village, "imgz/village.png", png_stencil, GL_REPEAT},
};
static_assert(sizeof texture_files / sizeof texture_files[0] == texture_count,
              "texture_count (textures.h) is the number of texture files");

}  // namespace

void load_textures()
{
    png_set_stencil_colour(0, 0, 0);
    for (const TextureFile& file : texture_files)
        *file.id = png_load_texture(data_file(file.path).c_str(), file.alpha_mode, file.wrap, GL_LINEAR, GL_LINEAR);
}

int textures_loaded()
{
    int loaded = 0;
    for (const TextureFile& file : texture_files) loaded += *file.id != 0;
    return loaded;
}
