// gl11_parts.cpp: small OpenGL 1.1 drawings, each showing one behaviour of
// the fixed-function pipeline in isolation, and the state queries the demo
// makes. Built twice from this one source: gl11_parts_gl on Mesa's OpenGL 1.1
// and gl11_parts_es on our layer over OpenGL ES (src/gles/), so that
// test_gles_layer can compare the two.
//
//   gl11_parts OUTPUT_DIR     writes CASE.png per drawing and queries.txt
//
// Main thread only. Exit status 0 when everything was written, 1 when no
// offscreen context could be made or a file could not be written.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/offscreen/offscreen.h"
#include "platform/png/png_write.h"

namespace {

constexpr int size = 96;

// The state every drawing starts from: the demo's fixed state (as reshape
// sets it) with a 60-degree perspective, lighting off, smooth shading.
void baseline()
{
    glViewport(0, 0, size, size);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, 1.0, 0.5, 400.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHT1);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glShadeModel(GL_SMOOTH);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.1f, 0.1f, 0.15f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(0.0f, 0.0f);
}

void light(GLenum which, float x, float y, float z, float w, float diffuse)
{
    const float ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    const float colour[4] = {diffuse, diffuse, diffuse, 1.0f};
    const float specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float position[4] = {x, y, z, w};
    glLightfv(which, GL_AMBIENT, ambient);
    glLightfv(which, GL_DIFFUSE, colour);
    glLightfv(which, GL_SPECULAR, specular);
    glLightfv(which, GL_POSITION, position);
    glEnable(which);
}

// A large quad at depth z, tilted, with per-vertex colours.
void tilted_quad(GLenum mode)
{
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -4.0f);
    glRotatef(35.0f, 1.0f, 0.3f, 0.0f);
    glBegin(mode);
    glColor4f(1.0f, 0.3f, 0.2f, 1.0f);
    glVertex3f(-2.0f, -2.0f, 0.0f);
    glColor4f(0.2f, 1.0f, 0.3f, 1.0f);
    glVertex3f(2.0f, -2.0f, 0.0f);
    glColor4f(0.3f, 0.2f, 1.0f, 1.0f);
    glVertex3f(2.0f, 2.0f, 0.0f);
    glColor4f(1.0f, 1.0f, 0.2f, 1.0f);
    glVertex3f(-2.0f, 2.0f, 0.0f);
    glEnd();
    glPopMatrix();
}

// A hexagon as GL_POLYGON with a colour per corner.
void hexagon()
{
    glPushMatrix();
    glTranslatef(0.3f, 0.0f, -3.0f);
    glRotatef(-40.0f, 0.0f, 1.0f, 0.0f);
    const float corners[6][2] = {{1, 0}, {0.5f, 0.87f}, {-0.5f, 0.87f}, {-1, 0}, {-0.5f, -0.87f}, {0.5f, -0.87f}};
    glBegin(GL_POLYGON);
    for (int i = 0; i < 6; ++i) {
        glColor4f(0.2f + 0.15f * i, 1.0f - 0.1f * i, 0.5f, 1.0f);
        glVertex3f(corners[i][0] * 1.5f, corners[i][1] * 1.5f, 0.0f);
    }
    glEnd();
    glPopMatrix();
}

void lit_eye()
{
    glEnable(GL_LIGHTING);
    light(GL_LIGHT0, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    tilted_quad(GL_QUADS);
}

void lit_positional_two()
{
    glEnable(GL_LIGHTING);
    light(GL_LIGHT0, 0.0f, 0.0f, 0.0f, 1.0f, 0.6f);
    glPushMatrix();
    glTranslatef(2.5f, 1.0f, -3.0f);
    light(GL_LIGHT1, 0.0f, 0.0f, 0.0f, 1.0f, 0.8f);  // placed by the model-view
    glPopMatrix();
    tilted_quad(GL_QUADS);
}

void flat_quad_lit()
{
    glEnable(GL_LIGHTING);
    light(GL_LIGHT0, 1.5f, 0.0f, -2.5f, 1.0f, 1.0f);
    glShadeModel(GL_FLAT);
    tilted_quad(GL_QUADS);
}

void flat_polygon_lit()
{
    glEnable(GL_LIGHTING);
    light(GL_LIGHT0, -1.0f, 0.5f, -1.5f, 1.0f, 1.0f);
    glShadeModel(GL_FLAT);
    hexagon();
}

void smooth_polygon_lit()
{
    glEnable(GL_LIGHTING);
    light(GL_LIGHT0, -1.0f, 0.5f, -1.5f, 1.0f, 1.0f);
    hexagon();
}

void flat_triangles()
{
    glShadeModel(GL_FLAT);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -3.0f);
    glBegin(GL_TRIANGLES);
    glColor4f(1, 0, 0, 1);
    glVertex3f(-1.5f, -1.5f, 0);
    glColor4f(0, 1, 0, 1);
    glVertex3f(1.5f, -1.5f, 0);
    glColor4f(0, 0, 1, 1);
    glVertex3f(0, 1.5f, 0);
    glEnd();
    glPopMatrix();
}

// Unlit, smooth: which diagonal splits the quad shows in the colours.
void quad_diagonal() { tilted_quad(GL_QUADS); }

// Normal, texture coordinate and colour set outside glBegin/glEnd, and one
// normal for four vertices, as the demo's boxes give it.
void current_values()
{
    glEnable(GL_LIGHTING);
    light(GL_LIGHT0, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    glPushMatrix();
    glTranslatef(-0.8f, 0.0f, -3.0f);
    glRotatef(50.0f, 0.0f, 1.0f, 0.0f);
    glColor4f(0.9f, 0.4f, 0.1f, 1.0f);
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex3f(-1, -1, 0);
    glVertex3f(1, -1, 0);
    glVertex3f(1, 1, 0);
    glVertex3f(-1, 1, 0);
    glEnd();
    glPopMatrix();
    // Colour and normal kept from above across glEnd; normal changed outside.
    glNormal3f(-0.6f, 0.0f, 0.8f);
    glPushMatrix();
    glTranslatef(1.2f, 0.0f, -3.0f);
    glBegin(GL_QUADS);
    glVertex3f(-0.7f, -0.7f, 0);
    glVertex3f(0.7f, -0.7f, 0);
    glVertex3f(0.7f, 0.7f, 0);
    glVertex3f(-0.7f, 0.7f, 0);
    glEnd();
    glPopMatrix();
}

// Colours below 0 and above 1, lit and unlit, blended: OpenGL clamps them.
void colours_outside()
{
    glEnable(GL_BLEND);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -3.0f);
    glBegin(GL_QUADS);
    glColor4f(2.0f, -0.5f, 0.5f, 1.5f);
    glVertex3f(-1.5f, -1.5f, 0);
    glVertex3f(0, -1.5f, 0);
    glColor4f(1.5f, 0.7f, -1.0f, 0.6f);
    glVertex3f(0, 1.5f, 0);
    glVertex3f(-1.5f, 1.5f, 0);
    glEnd();
    glEnable(GL_LIGHTING);
    light(GL_LIGHT0, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glColor4f(3.0f, 0.5f, -2.0f, -0.4f);  // negative alpha: nothing drawn
    glVertex3f(0, -1.5f, 0);
    glVertex3f(1.5f, -1.5f, 0);
    glColor4f(0.8f, 2.5f, 0.3f, 0.7f);
    glVertex3f(1.5f, 1.5f, 0);
    glVertex3f(0, 1.5f, 0);
    glEnd();
    glPopMatrix();
}

GLuint checker_texture(GLint wrap)
{
    unsigned char texels[8 * 8 * 3];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            unsigned char* t = texels + (y * 8 + x) * 3;
            const bool on = (x + y) % 2 == 0;
            t[0] = on ? 250 : 30;
            t[1] = static_cast<unsigned char>(x * 30);
            t[2] = static_cast<unsigned char>(y * 30);
        }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 8, 8, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    return name;
}

// A textured quad whose coordinates run from -0.5 to 1.5.
void textured_quad(GLint wrap)
{
    GLuint name = checker_texture(wrap);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -2.5f);
    glColor4f(1.0f, 0.9f, 0.8f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(-0.5f, -0.5f);
    glVertex3f(-1.3f, -1.3f, 0);
    glTexCoord2f(1.5f, -0.5f);
    glVertex3f(1.3f, -1.3f, 0);
    glTexCoord2f(1.5f, 1.5f);
    glVertex3f(1.3f, 1.3f, 0);
    glTexCoord2f(-0.5f, 1.5f);
    glVertex3f(-1.3f, 1.3f, 0);
    glEnd();
    glPopMatrix();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &name);
}

void clamp_edge() { textured_quad(GL_CLAMP); }
void repeat_texture() { textured_quad(GL_REPEAT); }

// Texture 0 bound with GL_TEXTURE_2D on draws in the colour alone, between
// two textured draws.
void texture_zero()
{
    GLuint name = checker_texture(GL_REPEAT);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -3.0f);
    for (int i = 0; i < 3; ++i) {
        glBindTexture(GL_TEXTURE_2D, i == 1 ? 0 : name);
        glColor4f(0.3f + 0.3f * i, 0.8f, 0.5f, 1.0f);
        glBegin(GL_QUADS);
        const float x = -1.6f + i * 1.1f;
        glTexCoord2f(0, 0);
        glVertex3f(x, -1, 0);
        glTexCoord2f(1, 0);
        glVertex3f(x + 1, -1, 0);
        glTexCoord2f(1, 1);
        glVertex3f(x + 1, 1, 0);
        glTexCoord2f(0, 1);
        glVertex3f(x, 1, 0);
        glEnd();
    }
    glPopMatrix();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &name);
}

// Drawing under a scissor: only its rectangle changes; a zero-size scissor
// changes nothing.
void scissor()
{
    glEnable(GL_SCISSOR_TEST);
    glScissor(10, 20, 40, 30);
    tilted_quad(GL_QUADS);
    glScissor(0, 0, 0, 0);
    glColor4f(1, 1, 1, 1);
    hexagon();
    glDisable(GL_SCISSOR_TEST);
}

// Depth test with GL_LEQUAL and culling: the nearer quad wins, a back face
// is not drawn.
void depth_and_culling()
{
    glEnable(GL_DEPTH_TEST);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -3.0f);
    glRotatef(30.0f, 0.0f, 1.0f, 0.0f);
    glColor4f(0.9f, 0.2f, 0.2f, 1);
    glBegin(GL_QUADS);
    glVertex3f(-1.5f, -1, 0);
    glVertex3f(1.5f, -1, 0);
    glVertex3f(1.5f, 1, 0);
    glVertex3f(-1.5f, 1, 0);
    glEnd();
    glRotatef(-60.0f, 0.0f, 1.0f, 0.0f);
    glColor4f(0.2f, 0.9f, 0.2f, 1);
    glBegin(GL_QUADS);
    glVertex3f(-1.5f, -0.6f, 0);
    glVertex3f(1.5f, -0.6f, 0);
    glVertex3f(1.5f, 0.6f, 0);
    glVertex3f(-1.5f, 0.6f, 0);
    glEnd();
    glColor4f(0.2f, 0.2f, 0.9f, 1);
    glBegin(GL_QUADS);  // clockwise: a back face
    glVertex3f(-0.5f, -1.2f, 0.5f);
    glVertex3f(-0.5f, 1.2f, 0.5f);
    glVertex3f(0.5f, 1.2f, 0.5f);
    glVertex3f(0.5f, -1.2f, 0.5f);
    glEnd();
    glPopMatrix();
}

// Many faint textured cards blended over each other, as the frames scene
// draws them: small differences add up here.
void translucent_stack()
{
    GLuint name = checker_texture(GL_CLAMP);
    glEnable(GL_BLEND);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -4.0f);
    glRotatef(23.0f, -1.0f, 1.0f, 0.0f);
    float a = 0.0f;
    for (int i = 0; i < 40; ++i, a += 3.1415f) {
        glPushMatrix();
        glColor4f(0.6f, 0.6f, 0.7f, 0.1f);
        glRotatef(a, 1.0f, 0.0f, 0.0f);
        glRotatef(7.0f + a, 0.0f, 1.0f, 0.0f);
        glRotatef(3.0f - a, 0.0f, 0.0f, 1.0f);
        glBegin(GL_QUADS);
        glTexCoord2f(1, 1);
        glVertex3f(1.5f, -1.7f, 0);
        glTexCoord2f(1, 0);
        glVertex3f(1.5f, 1.7f, 0);
        glTexCoord2f(0, 0);
        glVertex3f(-1.5f, 1.7f, 0);
        glTexCoord2f(0, 1);
        glVertex3f(-1.5f, -1.7f, 0);
        glEnd();
        glBegin(GL_QUADS);
        glTexCoord2f(1, 0);
        glVertex3f(-1.5f, -1.7f, 0);
        glTexCoord2f(1, 1);
        glVertex3f(-1.5f, 1.7f, 0);
        glTexCoord2f(0, 1);
        glVertex3f(1.5f, 1.7f, 0);
        glTexCoord2f(0, 0);
        glVertex3f(1.5f, -1.7f, 0);
        glEnd();
        glPopMatrix();
    }
    glPopMatrix();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &name);
}

struct Case {
    const char* name;
    void (*draw)();
};
const Case cases[] = {
    {"lit_eye", lit_eye},
    {"lit_positional_two", lit_positional_two},
    {"flat_quad_lit", flat_quad_lit},
    {"flat_polygon_lit", flat_polygon_lit},
    {"smooth_polygon_lit", smooth_polygon_lit},
    {"flat_triangles", flat_triangles},
    {"quad_diagonal", quad_diagonal},
    {"current_values", current_values},
    {"colours_outside", colours_outside},
    {"clamp_edge", clamp_edge},
    {"repeat_texture", repeat_texture},
    {"texture_zero", texture_zero},
    {"scissor", scissor},
    {"depth_and_culling", depth_and_culling},
    {"translucent_stack", translucent_stack},
};

void print_matrix(FILE* out, const char* label, GLenum which)
{
    float m[16];
    glGetFloatv(which, m);
    std::fprintf(out, "%s", label);
    for (float v : m) std::fprintf(out, " %.9g", v);
    std::fprintf(out, "\n");
}

void print_integer(FILE* out, const char* label, GLenum which)
{
    GLint value = -1;
    glGetIntegerv(which, &value);
    std::fprintf(out, "%s %d\n", label, value);
}

// The matrix and state queries the demo makes, after a sequence like its own.
void write_queries(FILE* out)
{
    baseline();
    print_matrix(out, "projection", GL_PROJECTION_MATRIX);
    glTranslatef(0.0f, 0.0f, -1.0f);
    glRotatef(68.0f, 0.0f, 0.0f, 1.0f);
    print_matrix(out, "rotate_z_68", GL_MODELVIEW_MATRIX);
    glPushMatrix();
    glRotatef(10.0f * 7.3f, -1.0f, 1.0f, 0.0f);
    glTranslatef(1.5f, -2.25f, 3.0f);
    glScalef(0.1f, 0.1f, 0.1f);
    glRotatef(33.3f, 0.0f, 1.0f, 1.0f);
    print_matrix(out, "sequence", GL_MODELVIEW_MATRIX);
    glPopMatrix();
    print_matrix(out, "popped", GL_MODELVIEW_MATRIX);

    print_integer(out, "colour_material_face", GL_COLOR_MATERIAL_FACE);
    print_integer(out, "colour_material_parameter", GL_COLOR_MATERIAL_PARAMETER);
    print_integer(out, "two_side", GL_LIGHT_MODEL_TWO_SIDE);
    print_integer(out, "blend_src", GL_BLEND_SRC);
    print_integer(out, "blend_dst", GL_BLEND_DST);
    const GLenum caps[] = {GL_BLEND,      GL_DEPTH_TEST, GL_STENCIL_TEST, GL_LIGHTING, GL_COLOR_MATERIAL,
                           GL_TEXTURE_2D, GL_CULL_FACE,  GL_SCISSOR_TEST, GL_LIGHT0};
    glEnable(GL_BLEND);
    glEnable(GL_LIGHTING);
    for (GLenum cap : caps) std::fprintf(out, "enabled 0x%04x %d\n", cap, glIsEnabled(cap) == GL_TRUE ? 1 : 0);
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    std::fprintf(out, "texture_env_mode 0x%04x\n", mode);
    GLuint name = checker_texture(GL_REPEAT);
    print_integer(out, "texture_binding_is_new", GL_TEXTURE_BINDING_2D);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    std::fprintf(out, "texture_width %d\n", width);
    std::fprintf(out, "name_matches %d\n", static_cast<GLuint>(width) != 0 && name != 0 ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &name);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    if (!offscreen_open(size, size)) {
        std::fprintf(stderr, "%s: no offscreen OpenGL context\n", argv[0]);
        return 1;
    }
    bool ok = true;
    for (const Case& c : cases) {
        baseline();
        c.draw();
        glFinish();
        const std::vector<uint8_t> pixels = offscreen_read_pixels();
        ok = write_png_rgba((dir + "/" + c.name + ".png").c_str(), size, size, pixels) && ok;
    }
    FILE* out = std::fopen((dir + "/queries.txt").c_str(), "w");
    if (out) {
        write_queries(out);
        ok = std::fclose(out) == 0 && ok;
    } else {
        ok = false;
    }
    offscreen_close();
    return ok ? 0 : 1;
}
