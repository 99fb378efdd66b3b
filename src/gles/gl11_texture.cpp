// gl11_texture.cpp: texture objects of our OpenGL 1.1 layer.
//
// Names are OpenGL ES's own; the layer keeps beside each what OpenGL ES 2
// cannot answer (its level 0 size and format, wrap modes, minifying filter).
// Name 0 stands for no texture: with it bound, or with GL_TEXTURE_2D off, or
// with a texture that is incomplete (no image, or a mipmap filter, since the
// layer keeps level 0 only), drawing is untextured, as OpenGL 1.1 draws.
// GL_CLAMP becomes GL_CLAMP_TO_BORDER (transparent black border, OpenGL ES
// 3.2) with the coordinates clamped to [0, 1] in the fragment shader, which
// is OpenGL 1.1's GL_CLAMP with linear filtering; without border support it
// falls back to GL_CLAMP_TO_EDGE (the outermost half texel differs).
// The texture environment is always GL_MODULATE. Main thread.
#include <cstring>
#include <map>

#include "gles/gl11_internal.h"
#include "platform/gl/gl_version.h"

#ifndef GL_CLAMP_TO_BORDER
#define GL_CLAMP_TO_BORDER 0x812D
#endif

GLuint gl11_bound_texture;
bool gl11_texture_2d_on;

namespace {

struct TextureInfo {
    int width = 0, height = 0;
    GLint internal_format = 0;
    GLint wrap_s = GL_REPEAT, wrap_t = GL_REPEAT;
    GLint min_filter = GL_NEAREST_MIPMAP_LINEAR;
};
std::map<GLuint, TextureInfo> textures;
int border_support = -1;  // unknown until asked in a current context

bool complete(const TextureInfo& t)
{
    return t.width > 0 && t.height > 0 && (t.min_filter == GL_NEAREST || t.min_filter == GL_LINEAR);
}

GLint es_wrap(GLint wrap)
{
    if (wrap != GL_CLAMP) return wrap;
    return gl11_texture_border_supported() ? GL_CLAMP_TO_BORDER : GL_CLAMP_TO_EDGE;
}

}  // namespace

bool gl11_texture_border_supported()
{
    if (border_support < 0) {
        const GlVersion version = gl_version_of(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        border_support = (version.es && gl_version_at_least(version, 3, 2)) ||
            (extensions &&
             (std::strstr(extensions, "GL_EXT_texture_border_clamp") ||
              std::strstr(extensions, "GL_OES_texture_border_clamp")));
    }
    return border_support > 0;
}

GLuint gl11_effective_texture(bool* clamp_st)
{
    *clamp_st = false;
    if (!gl11_texture_2d_on || gl11_bound_texture == 0) return 0;
    auto found = textures.find(gl11_bound_texture);
    if (found == textures.end() || !complete(found->second)) return 0;
    *clamp_st = found->second.wrap_s == GL_CLAMP || found->second.wrap_t == GL_CLAMP;
    return gl11_bound_texture;
}

void gl11_texture_reset()
{
    textures.clear();
    gl11_bound_texture = 0;
    gl11_texture_2d_on = false;
    border_support = -1;
}

extern "C" {

void gl11_gen_textures(int n, unsigned int* names)
{
    glGenTextures(n, names);
    for (int i = 0; i < n; ++i) textures[names[i]] = TextureInfo{};
}

void gl11_delete_textures(int n, const unsigned int* names)
{
    gl11_before_change();
    for (int i = 0; i < n; ++i) {
        if (names[i] == 0) continue;
        textures.erase(names[i]);
        if (names[i] == gl11_bound_texture) gl11_bound_texture = 0;
    }
    glDeleteTextures(n, names);
}

void gl11_bind_texture(unsigned int target, unsigned int name)
{
    if (target != GL_TEXTURE_2D) return;
    bool clamp_before = false, clamp_after = false;
    const GLuint before = gl11_effective_texture(&clamp_before);
    const GLuint previous = gl11_bound_texture;
    gl11_bound_texture = name;
    if (name != 0 && textures.find(name) == textures.end()) textures[name] = TextureInfo{};
    const GLuint after = gl11_effective_texture(&clamp_after);
    if (before != after) {
        // The run so far was collected with the texture bound before.
        gl11_bound_texture = previous;
        gl11_before_change();
        gl11_bound_texture = name;
    }
    glBindTexture(GL_TEXTURE_2D, name);
}

void gl11_tex_image2d(unsigned int target, int level, int internal_format, int width, int height, int border,
                      unsigned int format, unsigned int type, const void* pixels)
{
    if (target != GL_TEXTURE_2D || border != 0) return;
    gl11_before_change();
    // OpenGL ES takes the format as the internal format (1.1's component
    // counts 3 and 4 included).
    (void)internal_format;
    glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(format), width, height, 0, format, type, pixels);
    if (level == 0 && gl11_bound_texture != 0) {
        TextureInfo& t = textures[gl11_bound_texture];
        t.width = width;
        t.height = height;
        t.internal_format = static_cast<GLint>(format);
    }
}

void gl11_tex_parameteri(unsigned int target, unsigned int name, int param)
{
    if (target != GL_TEXTURE_2D) return;
    gl11_before_change();
    TextureInfo* t = gl11_bound_texture != 0 ? &textures[gl11_bound_texture] : nullptr;
    switch (name) {
    case GL_TEXTURE_WRAP_S:
        if (t) t->wrap_s = param;
        glTexParameteri(GL_TEXTURE_2D, name, es_wrap(param));
        break;
    case GL_TEXTURE_WRAP_T:
        if (t) t->wrap_t = param;
        glTexParameteri(GL_TEXTURE_2D, name, es_wrap(param));
        break;
    case GL_TEXTURE_MIN_FILTER:
        if (t) t->min_filter = param;
        glTexParameteri(GL_TEXTURE_2D, name, param);
        break;
    default: glTexParameteri(GL_TEXTURE_2D, name, param); break;
    }
}

void gl11_tex_parameterf(unsigned int target, unsigned int name, float param)
{
    gl11_tex_parameteri(target, name, static_cast<int>(param));
}

void gl11_tex_envi(unsigned int, unsigned int, int) {}

void gl11_get_tex_enviv(unsigned int target, unsigned int name, int* params)
{
    if (target == GL_TEXTURE_ENV && name == GL_TEXTURE_ENV_MODE) *params = GL_MODULATE;
}

void gl11_get_tex_level_parameteriv(unsigned int target, int level, unsigned int name, int* params)
{
    if (target != GL_TEXTURE_2D || level != 0) return;
    auto found = textures.find(gl11_bound_texture);
    const TextureInfo none;
    const TextureInfo& t = found == textures.end() ? none : found->second;
    if (name == GL_TEXTURE_WIDTH) *params = t.width;
    if (name == GL_TEXTURE_HEIGHT) *params = t.height;
    if (name == 0x1003 /* GL_TEXTURE_INTERNAL_FORMAT */) *params = t.internal_format;
}

}  // extern "C"
