// gl11_draw.cpp: the shader programs of our OpenGL 1.1 layer and the
// drawing of the collected triangles.
//
// The vertices arrive in clip coordinates with their final colours (see
// gl11_immediate.cpp), so the vertex shader only passes them on; the
// fragment shader takes the interpolated colour alone (untextured), times the
// texel (GL_MODULATE), or times the texel at coordinates clamped to [0, 1]
// (a GL_CLAMP texture). The batch is drawn in one glDrawElements (16-bit
// indices) from two stream buffers, with the texture that was current while
// it was collected (callers flush before that changes). The programs and the
// buffers are made on the first draw after gl11_reset; when a shader does not
// compile the layer draws nothing. Main thread (the context's).
#include <cstddef>
#include <cstring>
#include <string>

#include "gles/gl11_internal.h"
#include "platform/gl/gl_version.h"

std::vector<Gl11Vertex> gl11_batch;
std::vector<std::uint16_t> gl11_indices;
std::size_t gl11_batch_alike;

namespace {

// programs[texturing][colouring]: texturing 0 none, 1 GL_MODULATE, 2
// GL_MODULATE with GL_CLAMP's coordinates; colouring 0 when some primitive of
// the batch has one colour, 1 when none has.
GLuint programs[3][2] = {}, buffer = 0, index_buffer = 0;
bool ready = false, usable = false;
long draw_calls = 0;
GLuint program_in_use = 0;

// With OpenGL ES 3 (WebGL 2), a primitive whose vertices have one colour
// takes that colour exactly, from a flat varying, as Mesa draws such a
// primitive; other primitives interpolate the colour with perspective, as
// Mesa does. (Interpolated with perspective, a colour alike at every vertex
// comes out a unit in the last place off here and there, enough to round a
// level the other way, which blending many faint layers adds up.) A batch
// without such primitives uses a program that reads the perspective colour
// alone. With OpenGL ES 2 (WebGL 1) colours are interpolated with
// perspective.
std::string vertex_source(bool es3)
{
    if (!es3)
        return "attribute vec4 a_clip;\n"
               "attribute vec4 a_colour;\n"
               "attribute vec2 a_st;\n"
               "varying vec4 v_colour;\n"
               "varying vec2 v_st;\n"
               "void main() {\n"
               "    gl_Position = a_clip;\n"
               "    v_colour = a_colour;\n"
               "    v_st = a_st;\n"
               "}\n";
    return "#version 300 es\n"
           "in vec4 a_clip;\n"
           "in vec4 a_colour;\n"
           "in vec2 a_st;\n"
           "in float a_one_colour;\n"
           "out vec4 v_colour;\n"
           "flat out vec4 v_exact_colour;\n"
           "flat out float v_one_colour;\n"
           "out vec2 v_st;\n"
           "void main() {\n"
           "    gl_Position = a_clip;\n"
           "    v_colour = a_colour;\n"
           "    v_exact_colour = a_colour;\n"
           "    v_one_colour = a_one_colour;\n"
           "    v_st = a_st;\n"
           "}\n";
}

// A straight line of code for each way of colouring, as Mesa's own
// fixed-function shaders are: one program per texturing and colouring, no
// branch on a uniform.
std::string fragment_source(bool es3, int texturing, int colouring)
{
    const char* texel = texturing == 0 ? ""
        : texturing == 1               ? " * TEXTURE(u_texture, v_st)"
                                       : " * TEXTURE(u_texture, clamp(v_st, 0.0, 1.0))";
    if (!es3)
        return std::string("#define TEXTURE texture2D\n"
                           "precision highp float;\n"
                           "uniform sampler2D u_texture;\n"
                           "varying vec4 v_colour;\n"
                           "varying vec2 v_st;\n"
                           "void main() { gl_FragColor = v_colour") +
            texel + "; }\n";
    const char* colour = colouring == 0 ? "(v_one_colour > 0.5 ? v_exact_colour : v_colour)" : "v_colour";
    return std::string("#version 300 es\n"
                       "#define TEXTURE texture\n"
                       "precision highp float;\n"
                       "uniform sampler2D u_texture;\n"
                       "in vec4 v_colour;\n"
                       "flat in vec4 v_exact_colour;\n"
                       "flat in float v_one_colour;\n"
                       "in vec2 v_st;\n"
                       "out vec4 colour;\n"
                       "void main() { colour = ") +
        colour + texel + "; }\n";
}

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

GLuint link(const std::string& vertex, const std::string& fragment)
{
    GLuint vs = compile(GL_VERTEX_SHADER, vertex.c_str()), fs = compile(GL_FRAGMENT_SHADER, fragment.c_str());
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
    glBindAttribLocation(p, 3, "a_one_colour");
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

// Links the six programs; false (and none kept) when one fails.
bool link_all(bool es3)
{
    for (int texturing = 0; texturing < 3; ++texturing)
        for (int colouring = 0; colouring < 2; ++colouring) {
            // Without exact colours the colouring makes no difference.
            GLuint& p = programs[texturing][colouring];
            p = es3 || colouring == 0 ? link(vertex_source(es3), fragment_source(es3, texturing, colouring))
                                      : programs[texturing][0];
            if (p) continue;
            for (auto& row : programs)
                for (GLuint& q : row) q = 0;
            return false;
        }
    return true;
}

void make_ready()
{
    ready = true;
    const GlVersion version = gl_version_of(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    const bool es3 = version.es && version.major >= 3;
    if (!(es3 && link_all(true)) && !link_all(false)) return;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGenBuffers(1, &index_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer);
    const GLsizei stride = sizeof(Gl11Vertex);
    attribute(0, 4, stride, offsetof(Gl11Vertex, clip));
    attribute(1, 4, stride, offsetof(Gl11Vertex, colour));
    attribute(2, 2, stride, offsetof(Gl11Vertex, st));
    attribute(3, 1, stride, offsetof(Gl11Vertex, one_colour));
    for (GLuint i = 0; i < 4; ++i) glEnableVertexAttribArray(i);
    usable = true;
}

}  // namespace

void gl11_draw_reset()
{
    gl11_batch.clear();
    gl11_indices.clear();
    for (auto& row : programs)
        for (GLuint& p : row) p = 0;
    buffer = index_buffer = 0;
    ready = usable = false;
    draw_calls = 0;
    program_in_use = 0;
    gl11_batch_alike = 0;
}

void gl11_flush_batch()
{
    if (gl11_batch.empty()) return;
    if (!ready) make_ready();
    if (usable) {
        bool clamp_st = false;
        const bool textured = gl11_effective_texture(&clamp_st) != 0;
        const int texturing = !textured ? 0 : (clamp_st ? 2 : 1);
        const int colouring = gl11_batch_alike == 0 ? 1 : 0;
        const GLuint program = programs[texturing][colouring];
        if (program != program_in_use) glUseProgram(program_in_use = program);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gl11_batch.size() * sizeof(Gl11Vertex)),
                     gl11_batch.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(gl11_indices.size() * sizeof(std::uint16_t)),
                     gl11_indices.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(gl11_indices.size()), GL_UNSIGNED_SHORT, nullptr);
        ++draw_calls;
    }
    gl11_batch.clear();
    gl11_indices.clear();
    gl11_batch_alike = 0;
}

extern "C" long gl11_draw_calls(void) { return draw_calls; }
