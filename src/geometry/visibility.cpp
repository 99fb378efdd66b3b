// visibility.cpp: the two tests that let a draw be left out (see visibility.h).
//
// blend_changes_nothing reads the OpenGL state it depends on at every call, so
// a draw is skipped only under the state that makes it harmless. outside_view
// tests a bounding sphere against the planes of the clip volume, taken from
// the product of the projection and model-view matrices (a point is inside
// when -w <= x, y, z <= w in clip coordinates), in single precision.
#include "geometry/visibility.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdlib>
#include <cstring>

bool draw_all = true;  // written by read_draw_all_from_environment, tests and the benchmark (main thread)

void read_draw_all_from_environment()
{
    const char* value = std::getenv("DEMO_DRAW_ALL");
    draw_all = value != nullptr && std::strcmp(value, "1") == 0;
}

// Whether the OpenGL capability `cap` (GL_BLEND, GL_LIGHTING, ...) is on now.
static bool capability_on(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }

// The current value of an integer OpenGL state (GL_BLEND_SRC, ...).
static GLint gl_state_integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// With lighting on, the alpha of a lit vertex is the material's diffuse alpha:
// the current colour's only when colour material tracks the front diffuse and
// lighting is one-sided (back faces then use the front material too).
static bool lit_alpha_is_colour_alpha()
{
    if (!capability_on(GL_LIGHTING)) return true;
    if (!capability_on(GL_COLOR_MATERIAL)) return false;
    const GLint face = gl_state_integer(GL_COLOR_MATERIAL_FACE);
    const GLint parameter = gl_state_integer(GL_COLOR_MATERIAL_PARAMETER);
    GLint two_side = GL_TRUE;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &two_side);
    return (face == GL_FRONT || face == GL_FRONT_AND_BACK) &&
        (parameter == GL_DIFFUSE || parameter == GL_AMBIENT_AND_DIFFUSE) && two_side == GL_FALSE;
}

bool blend_changes_nothing(float alpha)
{
    if (draw_all || !(alpha <= 0.0f)) return false;  // NaN is not known to clamp to 0
    // Source alpha 0 and one minus source alpha 1: every colour stays; with the
    // depth and stencil tests off neither buffer is written.
    if (!capability_on(GL_BLEND) || capability_on(GL_DEPTH_TEST) || capability_on(GL_STENCIL_TEST)) return false;
    if (gl_state_integer(GL_BLEND_SRC) != GL_SRC_ALPHA || gl_state_integer(GL_BLEND_DST) != GL_ONE_MINUS_SRC_ALPHA)
        return false;
    if (!lit_alpha_is_colour_alpha()) return false;
    // A modulating texture multiplies the alpha of 0 by the texel's.
    if (capability_on(GL_TEXTURE_2D)) {
        GLint mode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        if (mode != GL_MODULATE) return false;
    }
    return true;
}

// Relative margin of the sphere test: about a thousand times the rounding of
// the few single-precision products and sums here and in OpenGL's vertex
// transform (some 1e-7 of the magnitudes summed).
static const float view_margin = 1e-4f;

void load_view_planes(ViewPlanes& view)
{
    if (draw_all) return;
    GLfloat projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    // clip = projection * modelview, column-major: element (row, column) at [column * 4 + row].
    float clip[16];
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += projection[k * 4 + row] * modelview[column * 4 + k];
            clip[column * 4 + row] = sum;
        }
    // Planes w + x, w - x, w + y, w - y, w + z, w - z: left, right, bottom, top, near, far.
    for (int i = 0; i < 6; ++i) {
        const int row = i / 2;
        const float sign = i % 2 == 0 ? 1.0f : -1.0f;
        float* p = view.plane[i];
        for (int column = 0; column < 4; ++column) p[column] = clip[column * 4 + 3] + sign * clip[column * 4 + row];
        const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (length > 0.0f) {
            for (int column = 0; column < 4; ++column) p[column] /= length;
        } else {
            p[0] = p[1] = p[2] = 0.0f;  // no plane: never outside
            p[3] = 1.0f;
        }
    }
}

bool outside_view(const ViewPlanes& view, float x, float y, float z, float radius)
{
    if (draw_all) return false;
    for (const float* p : view.plane) {
        const float distance = p[0] * x + p[1] * y + p[2] * z + p[3];
        const float scale = std::fabs(p[0] * x) + std::fabs(p[1] * y) + std::fabs(p[2] * z) + std::fabs(p[3]);
        if (distance < -(radius + view_margin * (scale + radius + 1.0f))) return true;
    }
    return false;
}
