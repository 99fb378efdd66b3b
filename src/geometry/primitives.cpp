// primitives.cpp: the textured quad, the textured box (a two-sided card when
// its depth is 0) and the hexagonal prism, in immediate mode.
//
// Main thread only, inside the current model-view frame; nothing here can
// fail or validates anything: texture names go to OpenGL as they are. Every
// polygon is wound counter-clockwise seen from the side it faces, so with back
// faces culled a quad is one-sided and a flat box shows exactly one face from
// either side. Changed state: bound texture, texture coordinate, normal.
#include "geometry/primitives.h"

#include <GL/gl.h>

// Half-extents of the box being drawn; written by draw_box at entry and read
// while it issues the faces (render thread only, not re-entrant).
static float box_half_x;
static float box_half_y;
static float box_half_z;

void draw_quad(float height, float width, signed char texture)
{
    float w = width * 0.5f;
    float h = height * 0.5f;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(static_cast<int>(texture)));
    glBegin(GL_QUADS);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(w, -h, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(w, h, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-w, h, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-w, -h, 0.0f);
    glEnd();
}

// A texture name passed as a float, truncated toward zero.
static GLuint texture_name(float value) { return static_cast<GLuint>(static_cast<GLint>(value)); }

void skip_quad(signed char texture)
{
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(static_cast<int>(texture)));
    glTexCoord2f(0.0f, 1.0f);
}

void skip_box(float texture, float tex_hi, float alt_texture, float tex_lo)
{
    glBindTexture(GL_TEXTURE_2D, texture_name(alt_texture != 0.0f ? alt_texture : texture));
    glTexCoord2f(tex_lo, tex_hi);
    glNormal3f(-1.0f, 0.0f, 0.0f);
}

void draw_box(float height, float width, float depth, float texture, float tex_hi, float alt_texture, float tex_lo)
{
    box_half_x = width * 0.5f;
    box_half_y = height * 0.5f;
    box_half_z = depth * 0.5f;
    const float hx = box_half_x, hy = box_half_y, hz = box_half_z;
    const float hi = tex_hi, lo = tex_lo;
    const bool has_alt = alt_texture != 0.0f;

    glBindTexture(GL_TEXTURE_2D, texture_name(texture));
    if (has_alt) glBindTexture(GL_TEXTURE_2D, texture_name(alt_texture));

    // +z
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(lo, 0.0f);
    glVertex3f(-hx, -hy, hz);
    glTexCoord2f(hi, 0.0f);
    glVertex3f(hx, -hy, hz);
    glTexCoord2f(hi, hi);
    glVertex3f(hx, hy, hz);
    glTexCoord2f(lo, hi);
    glVertex3f(-hx, hy, hz);
    glEnd();

    // -z
    if (has_alt) glBindTexture(GL_TEXTURE_2D, texture_name(alt_texture));
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, -1.0f);
    glTexCoord2f(hi, 0.0f);
    glVertex3f(-hx, -hy, -hz);
    glTexCoord2f(hi, hi);
    glVertex3f(-hx, hy, -hz);
    glTexCoord2f(lo, hi);
    glVertex3f(hx, hy, -hz);
    glTexCoord2f(lo, 0.0f);
    glVertex3f(hx, -hy, -hz);
    glEnd();

    // +y
    glBindTexture(GL_TEXTURE_2D, texture_name(texture));
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 1.0f, 0.0f);
    glTexCoord2f(0.0f, hi);
    glVertex3f(-hx, hy, -hz);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-hx, hy, hz);
    glTexCoord2f(hi, 0.0f);
    glVertex3f(hx, hy, hz);
    glTexCoord2f(hi, hi);
    glVertex3f(hx, hy, -hz);
    glEnd();

    // -y
    glBindTexture(GL_TEXTURE_2D, texture_name(texture));
    glBegin(GL_QUADS);
    glNormal3f(0.0f, -1.0f, 0.0f);
    glTexCoord2f(hi, hi);
    glVertex3f(-hx, -hy, -hz);
    glTexCoord2f(0.0f, hi);
    glVertex3f(hx, -hy, -hz);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(hx, -hy, hz);
    glTexCoord2f(hi, 0.0f);
    glVertex3f(-hx, -hy, hz);
    glEnd();

    // +x
    if (has_alt) glBindTexture(GL_TEXTURE_2D, texture_name(alt_texture));
    glBegin(GL_QUADS);
    glNormal3f(1.0f, 0.0f, 0.0f);
    glTexCoord2f(hi, 0.0f);
    glVertex3f(hx, -hy, -hz);
    glTexCoord2f(hi, hi);
    glVertex3f(hx, hy, -hz);
    glTexCoord2f(lo, hi);
    glVertex3f(hx, hy, hz);
    glTexCoord2f(lo, 0.0f);
    glVertex3f(hx, -hy, hz);
    glEnd();

    // -x
    if (has_alt) glBindTexture(GL_TEXTURE_2D, texture_name(alt_texture));
    glBegin(GL_QUADS);
    glNormal3f(-1.0f, 0.0f, 0.0f);
    glTexCoord2f(lo, 0.0f);
    glVertex3f(-hx, -hy, -hz);
    glTexCoord2f(hi, 0.0f);
    glVertex3f(-hx, -hy, hz);
    glTexCoord2f(hi, hi);
    glVertex3f(-hx, hy, hz);
    glTexCoord2f(lo, hi);
    glVertex3f(-hx, hy, -hz);
    glEnd();
}

// The prism's corners, numbered from +x toward -z (counter-clockwise seen from
// +y): corner k lies at angle k * 60 degrees on a circle of radius sqrt(29)
// about the axis, x = r cos a, z = -r sin a, worked out in single precision
// and offset by (+0.0001, -0.0001); the same x and z at the bottom and the top.
static const float prism_x[6] = {5.38526487f, 2.69268203f, -2.69248271f, -5.3850646f, -2.69248199f, 2.69268179f};
static const float prism_z[6] = {-9.99999975e-05f, -4.66378975f, -4.66378975f,
                                 -9.95292139e-05f, 4.66358948f,  4.66358948f};
static const float prism_centre_x = 0.0001f;
static const float prism_centre_z = -0.0001f;
static const float prism_bottom = 0.0001f;
static const float prism_top = 1.0001f;

// Smooth side normals (x, z; y is 0): the normalised sum of the unit normals
// of the side triangles meeting at the vertex. A bottom corner has two
// triangles of the side after it and one of the side before, a top corner the
// reverse, so the normal leans 10.89 degrees off the radial direction toward
// the next (bottom) or the previous (top) corner. Components are the square
// roots of 27/28 and 1/28, 12/28 and 16/28, 3/28 and 25/28.
static const float r27 = 0.981980506f, r1 = 0.188982237f;
static const float r12 = 0.654653671f, r16 = 0.755928946f;
static const float r3 = 0.327326835f, r25 = 0.944911183f;
static const float bottom_normal_x[6] = {r27, r3, -r12, -r27, -r3, r12};
static const float bottom_normal_z[6] = {-r1, -r25, -r16, r1, r25, r16};
static const float top_normal_x[6] = {r27, r12, -r3, -r27, -r12, r3};
static const float top_normal_z[6] = {r1, -r16, -r25, -r1, r16, r25};

static void bottom_side_vertex(int k)
{
    glNormal3f(bottom_normal_x[k], 0.0f, bottom_normal_z[k]);
    glVertex3f(prism_x[k], prism_bottom, prism_z[k]);
}

static void top_side_vertex(int k)
{
    glNormal3f(top_normal_x[k], 0.0f, top_normal_z[k]);
    glVertex3f(prism_x[k], prism_top, prism_z[k]);
}

void skip_prism() { glNormal3f(0.0f, 1.0f, 0.0f); }

void draw_prism()
{
    for (int k = 0; k < 6; ++k) {
        int next = (k + 1) % 6;
        glBegin(GL_POLYGON);
        glNormal3f(0.0f, -1.0f, 0.0f);
        glVertex3f(prism_centre_x, prism_bottom, prism_centre_z);
        glNormal3f(0.0f, -1.0f, 0.0f);
        glVertex3f(prism_x[next], prism_bottom, prism_z[next]);
        glNormal3f(0.0f, -1.0f, 0.0f);
        glVertex3f(prism_x[k], prism_bottom, prism_z[k]);
        glEnd();
    }
    for (int k = 0; k < 6; ++k) {
        int next = (k + 1) % 6;
        glBegin(GL_POLYGON);
        bottom_side_vertex(k);
        top_side_vertex(next);
        top_side_vertex(k);
        glEnd();
        glBegin(GL_POLYGON);
        bottom_side_vertex(k);
        bottom_side_vertex(next);
        top_side_vertex(next);
        glEnd();
    }
    for (int k = 0; k < 6; ++k) {
        int next = (k + 1) % 6;
        glBegin(GL_POLYGON);
        glNormal3f(0.0f, 1.0f, 0.0f);
        glVertex3f(prism_centre_x, prism_top, prism_centre_z);
        glNormal3f(0.0f, 1.0f, 0.0f);
        glVertex3f(prism_x[k], prism_top, prism_z[k]);
        glNormal3f(0.0f, 1.0f, 0.0f);
        glVertex3f(prism_x[next], prism_top, prism_z[next]);
        glEnd();
    }
}
