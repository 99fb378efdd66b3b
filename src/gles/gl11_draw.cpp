// gl11_draw.cpp: the one shader program of our OpenGL 1.1 layer and the
// drawing of the collected triangles.
//
// The vertices arrive in clip coordinates with their final colours (see
// gl11_immediate.cpp), so the vertex shader only passes them on; the fragment
// shader multiplies the interpolated colour by the texel (GL_MODULATE) or
// takes it alone (untextured), and clamps the texture coordinates of a
// GL_CLAMP texture to [0, 1]. The batch is drawn in one glDrawArrays from a
// stream buffer, with the texture that was current while it was collected
// (callers flush before that changes). The program and the buffer are made
// on the first draw after gl11_reset; a shader that fails to compile leaves
// the program 0 and nothing is drawn. Main thread (the context's).
#include <cstddef>

#include "gles/gl11_internal.h"

std::vector<Gl11Vertex> gl11_batch;

namespace {

GLuint program = 0, buffer = 0;
GLint textured_at = -1, clamp_at = -1;
bool ready = false;
long draw_calls = 0;
int uniform_textured = -1, uniform_clamp = -1;  // last values set, -1 unknown

const char* vertex_source =
    "attribute vec4 a_clip;\n"
    "attribute vec4 a_colour;\n"
    "attribute vec2 a_st;\n"
    "varying vec4 v_colour;\n"
    "varying vec2 v_st;\n"
    "void main() {\n"
    "    gl_Position = a_clip;\n"
    "    v_colour = a_colour;\n"
    "    v_st = a_st;\n"
    "}\n";

const char* fragment_source =
    "precision highp float;\n"
    "uniform sampler2D u_texture;\n"
    "uniform int u_textured;\n"
    "uniform int u_clamp;\n"
    "varying vec4 v_colour;\n"
    "varying vec2 v_st;\n"
    "void main() {\n"
    "    vec4 colour = v_colour;\n"
    "    if (u_textured != 0) {\n"
    "        vec2 st = u_clamp != 0 ? clamp(v_st, 0.0, 1.0) : v_st;\n"
    "        colour *= texture2D(u_texture, st);\n"
    "    }\n"
    "    gl_FragColor = colour;\n"
    "}\n";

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

void make_ready()
{
    ready = true;
    GLuint vs = compile(GL_VERTEX_SHADER, vertex_source), fs = compile(GL_FRAGMENT_SHADER, fragment_source);
    if (!vs || !fs) return;
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 0, "a_clip");
    glBindAttribLocation(program, 1, "a_colour");
    glBindAttribLocation(program, 2, "a_st");
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(program);
        program = 0;
        return;
    }
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    textured_at = glGetUniformLocation(program, "u_textured");
    clamp_at = glGetUniformLocation(program, "u_clamp");
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const GLsizei stride = sizeof(Gl11Vertex);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Gl11Vertex, clip)));
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Gl11Vertex, colour)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Gl11Vertex, st)));
    for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
}

}  // namespace

void gl11_draw_reset()
{
    gl11_batch.clear();
    program = buffer = 0;
    textured_at = clamp_at = -1;
    ready = false;
    draw_calls = 0;
    uniform_textured = uniform_clamp = -1;
}

void gl11_flush_batch()
{
    if (gl11_batch.empty()) return;
    if (!ready) make_ready();
    if (program != 0) {
        bool clamp_st = false;
        const int textured = gl11_effective_texture(&clamp_st) != 0 ? 1 : 0;
        const int clamp = textured && clamp_st ? 1 : 0;
        if (textured != uniform_textured) glUniform1i(textured_at, uniform_textured = textured);
        if (clamp != uniform_clamp) glUniform1i(clamp_at, uniform_clamp = clamp);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gl11_batch.size() * sizeof(Gl11Vertex)),
                     gl11_batch.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(gl11_batch.size()));
        ++draw_calls;
    }
    gl11_batch.clear();
}

extern "C" long gl11_draw_calls(void) { return draw_calls; }
