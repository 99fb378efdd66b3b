// gl11_draw.cpp: the shader programs of our OpenGL 1.1 layer and the
// drawing of the collected triangles.
//
// The vertices arrive in clip coordinates with their final colours (see
// gl11_immediate.cpp), so the vertex shader only passes them on. One
// program per way of colouring a fragment, each a straight line of code as
// Mesa's own fixed-function shaders are (a single program choosing by
// uniforms gave pixels a level off more often): the interpolated colour
// alone (untextured), times the texel (GL_MODULATE), or times the texel at
// coordinates clamped to [0, 1] (a GL_CLAMP texture). The batch is drawn in one glDrawElements (16-bit indices) from a
// stream buffer, with the texture that was current while it was collected
// (callers flush before that changes). The program and the buffer are made
// on the first draw after gl11_reset; a shader that fails to compile leaves
// the layer drawing nothing. Main thread (the context's).
#include <cstddef>
#include <cstring>

#include "gles/gl11_internal.h"

std::vector<Gl11Vertex> gl11_batch;
std::vector<std::uint16_t> gl11_indices;

namespace {

GLuint programs[3] = {0, 0, 0}, buffer = 0, index_buffer = 0;
bool ready = false, usable = false;
long draw_calls = 0;
int program_in_use = -1;  // index into programs, -1 unknown

// OpenGL ES 3 with GL_NV_shader_noperspective_interpolation: a triangle
// whose three vertices have one colour takes that colour exactly, from a
// varying interpolated linearly in the window, as Mesa draws such a
// triangle; other triangles interpolate the colour with perspective, as Mesa
// does. (Interpolated with perspective, a colour alike at every vertex comes
// out a unit in the last place off here and there, enough to round a level
// the other way, which blending many faint layers adds up.) Without the
// extension (OpenGL ES 2, WebGL) every colour is interpolated with
// perspective.
#define GL11_ES3_HEAD "#version 300 es\n#extension GL_NV_shader_noperspective_interpolation : require\n"
const char* vertex_source_linear = GL11_ES3_HEAD "in vec4 a_clip;\n"
                                                 "in vec4 a_colour;\n"
                                                 "in vec2 a_st;\n"
                                                 "in float a_uniform;\n"
                                                 "out vec4 v_colour;\n"
                                                 "noperspective out vec4 v_uniform_colour;\n"
                                                 "noperspective out float v_uniform;\n"
                                                 "out vec2 v_st;\n"
                                                 "void main() {\n"
                                                 "    gl_Position = a_clip;\n"
                                                 "    v_colour = a_colour;\n"
                                                 "    v_uniform_colour = a_colour;\n"
                                                 "    v_uniform = a_uniform;\n"
                                                 "    v_st = a_st;\n"
                                                 "}\n";

#define GL11_ES3_FRAGMENT_HEAD                                                                                         \
    GL11_ES3_HEAD "precision highp float;\n"                                                                           \
                  "uniform sampler2D u_texture;\n"                                                                     \
                  "in vec4 v_colour;\n"                                                                                \
                  "noperspective in vec4 v_uniform_colour;\n"                                                          \
                  "noperspective in float v_uniform;\n"                                                                \
                  "in vec2 v_st;\n"                                                                                    \
                  "out vec4 colour;\n"
const char* fragment_sources_linear[3] = {
    GL11_ES3_FRAGMENT_HEAD "void main() { colour = v_uniform > 0.5 ? v_uniform_colour : v_colour; }\n",
    GL11_ES3_FRAGMENT_HEAD
    "void main() { colour = (v_uniform > 0.5 ? v_uniform_colour : v_colour) * texture(u_texture, v_st); }\n",
    GL11_ES3_FRAGMENT_HEAD "void main() {\n"
                           "    colour = (v_uniform > 0.5 ? v_uniform_colour : v_colour) *\n"
                           "        texture(u_texture, clamp(v_st, 0.0, 1.0));\n"
                           "}\n",
};

const char* vertex_source = "attribute vec4 a_clip;\n"
                            "attribute vec4 a_colour;\n"
                            "attribute vec2 a_st;\n"
                            "varying vec4 v_colour;\n"
                            "varying vec2 v_st;\n"
                            "void main() {\n"
                            "    gl_Position = a_clip;\n"
                            "    v_colour = a_colour;\n"
                            "    v_st = a_st;\n"
                            "}\n";

// Three fragment shaders, one per way of colouring, each without branches.
const char* fragment_sources[3] = {
    // untextured
    "precision highp float;\n"
    "varying vec4 v_colour;\n"
    "varying vec2 v_st;\n"
    "void main() { gl_FragColor = v_colour; }\n",
    // GL_MODULATE
    "precision highp float;\n"
    "uniform sampler2D u_texture;\n"
    "varying vec4 v_colour;\n"
    "varying vec2 v_st;\n"
    "void main() { gl_FragColor = v_colour * texture2D(u_texture, v_st); }\n",
    // GL_MODULATE with GL_CLAMP's coordinates
    "precision highp float;\n"
    "uniform sampler2D u_texture;\n"
    "varying vec4 v_colour;\n"
    "varying vec2 v_st;\n"
    "void main() { gl_FragColor = v_colour * texture2D(u_texture, clamp(v_st, 0.0, 1.0)); }\n",
};

GLuint compile(GLenum type, const char* source)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint link(const char* vertex, const char* fragment_source)
{
    GLuint vs = compile(GL_VERTEX_SHADER, vertex), fs = compile(GL_FRAGMENT_SHADER, fragment_source);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glBindAttribLocation(p, 0, "a_clip");
    glBindAttribLocation(p, 1, "a_colour");
    glBindAttribLocation(p, 2, "a_st");
    glBindAttribLocation(p, 3, "a_uniform");
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(p);
        return 0;
    }
    const GLint sampler = glGetUniformLocation(p, "u_texture");
    if (sampler >= 0) {
        glUseProgram(p);
        glUniform1i(sampler, 0);
    }
    return p;
}

// An attribute of the bound vertex buffer at a byte offset into each vertex:
// OpenGL ES takes the offset in the place of a pointer.
void attribute(GLuint index, GLint size, GLsizei stride, std::size_t offset)
{
    // NOLINTNEXTLINE(performance-no-int-to-ptr): OpenGL's own convention.
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
}

void make_ready()
{
    ready = true;
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const bool linear = extensions && std::strstr(extensions, "GL_NV_shader_noperspective_interpolation");
    for (int i = 0; i < 3; ++i) {
        programs[i] = linear ? link(vertex_source_linear, fragment_sources_linear[i]) : 0;
        if (!programs[i]) programs[i] = link(vertex_source, fragment_sources[i]);
        if (!programs[i]) return;
    }
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGenBuffers(1, &index_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer);
    const GLsizei stride = sizeof(Gl11Vertex);
    attribute(0, 4, stride, offsetof(Gl11Vertex, clip));
    attribute(1, 4, stride, offsetof(Gl11Vertex, colour));
    attribute(2, 2, stride, offsetof(Gl11Vertex, st));
    attribute(3, 1, stride, offsetof(Gl11Vertex, uniform));
    for (GLuint i = 0; i < 4; ++i) glEnableVertexAttribArray(i);
    usable = true;
}

}  // namespace

void gl11_draw_reset()
{
    gl11_batch.clear();
    gl11_indices.clear();
    programs[0] = programs[1] = programs[2] = buffer = index_buffer = 0;
    ready = usable = false;
    draw_calls = 0;
    program_in_use = -1;
}

void gl11_flush_batch()
{
    if (gl11_batch.empty()) return;
    if (!ready) make_ready();
    if (usable) {
        bool clamp_st = false;
        const bool textured = gl11_effective_texture(&clamp_st) != 0;
        const int which = !textured ? 0 : (clamp_st ? 2 : 1);
        if (which != program_in_use) glUseProgram(programs[program_in_use = which]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gl11_batch.size() * sizeof(Gl11Vertex)),
                     gl11_batch.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(gl11_indices.size() * sizeof(std::uint16_t)),
                     gl11_indices.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(gl11_indices.size()), GL_UNSIGNED_SHORT, nullptr);
        ++draw_calls;
    }
    gl11_batch.clear();
    gl11_indices.clear();
}

extern "C" long gl11_draw_calls(void) { return draw_calls; }
